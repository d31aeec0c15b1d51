#include "vorlaquin/base/result.hpp"

#include <string>

#include <gtest/gtest.h>

#include "vorlaquin/base/clock.hpp"

using namespace vorlaquin;

namespace {

struct Wider {
    std::string text;
    Wider(std::string t) : text(std::move(t)) {}  // NOLINT: converts like an error mapping would
};

Result<int, std::string> parse_positive(int v) {
    if (v <= 0) return unexpected(std::string("not positive"));
    return v;
}

Result<int, Wider> doubled(int v) {
    int x = VQ_TRY(parse_positive(v));
    return x * 2;
}

Result<void, std::string> check(bool ok) {
    if (!ok) return unexpected(std::string("bad"));
    return {};
}

Result<int, std::string> after_check(bool ok) {
    VQ_TRY(check(ok));
    return 1;
}

}  // namespace

TEST(Try, PropagatesTheErrorAndConvertsIt) {
    EXPECT_EQ(doubled(4).value(), 8);
    EXPECT_EQ(doubled(-1).error().text, "not positive");
    EXPECT_EQ(after_check(true).value(), 1);
    EXPECT_EQ(after_check(false).error(), "bad");
}

TEST(ManualClock, SleepsAdvanceTimeAndAreRecorded) {
    using namespace std::chrono;
    ManualClock clock;
    auto wall = clock.now();
    auto mono = clock.monotonic();
    clock.sleep_for(1s);
    clock.advance(500ms);
    EXPECT_EQ(clock.now() - wall, 1500ms);
    EXPECT_EQ(clock.monotonic() - mono, 1500ms);
    EXPECT_EQ(clock.sleeps(), std::vector<milliseconds>{1s});
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(clock.sleep_for(1s, stop.get_token()));
}
