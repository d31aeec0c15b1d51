#include "vorlaquin/base/time.hpp"

#include <gtest/gtest.h>

using namespace vorlaquin;
using namespace std::chrono;

TEST(UnixMs, RoundTripsAroundTheEpoch) {
    for (std::int64_t ms : {0LL, -1LL, -500LL, 1'709'632'800'123LL, -62'135'596'800'000LL}) {
        EXPECT_EQ(to_unix_ms(from_unix_ms(ms)), ms) << ms;
    }
    EXPECT_EQ(format_rfc3339_ms(from_unix_ms(-1)), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(format_rfc3339_ms(from_unix_ms(0)), "1970-01-01T00:00:00.000Z");
}

TEST(Day, FormatsAndParses) {
    Day d = sys_days{2024y / March / 5};
    EXPECT_EQ(format_day(d), "2024-03-05");
    EXPECT_EQ(parse_day("2024-03-05"), d);
    EXPECT_EQ(parse_day("2024-3-5"), d);
    EXPECT_EQ(format_day(sys_days{year{12} / 1 / 2}), "0012-01-02");
    EXPECT_EQ(format_day(sys_days{year{12345} / 1 / 2}), "+12345-01-02");
}

TEST(Day, RefusesMalformedText) {
    for (const char* text : {"2024-3-5x", "", "2024-02-30", "2024/03/05", "24-03-05 ", "2023-02-29"}) {
        EXPECT_FALSE(parse_day(text).has_value()) << text;
    }
}

TEST(Day, UtcDayOfAnInstant) {
    EXPECT_EQ(format_day(utc_day(from_unix_ms(-1))), "1969-12-31");
    EXPECT_EQ(format_day(utc_day(*parse_rfc3339("2024-03-05T23:30:00-02:00"))), "2024-03-06");
}

TEST(Rfc3339, ParsesOffsetsAndFractions) {
    struct Case {
        const char* text;
        const char* utc;
    } cases[] = {
        {"2024-03-05T10:00:00Z", "2024-03-05T10:00:00.000Z"},
        {"2024-03-05T10:00:00.5Z", "2024-03-05T10:00:00.500Z"},
        {"2024-03-05T10:00:00.123456789Z", "2024-03-05T10:00:00.123Z"},
        {"2024-03-05t10:00:00+02:00", "2024-03-05T08:00:00.000Z"},
        {"2024-03-05 10:00:00-00:30", "2024-03-05T10:30:00.000Z"},
    };
    for (const auto& c : cases) {
        auto t = parse_rfc3339(c.text);
        ASSERT_TRUE(t.has_value()) << c.text;
        EXPECT_EQ(format_rfc3339_ms(*t), c.utc) << c.text;
    }
    EXPECT_EQ(format_rfc3339_seconds(*parse_rfc3339("2024-03-05T10:00:00.999Z")),
              "2024-03-05T10:00:00Z");
}

TEST(Rfc3339, RefusesMalformedText) {
    for (const char* text : {"2024-03-05", "2024-03-05T10:00:00", "2024-03-05T25:00:00Z",
                             "2024-03-05T10:00:00.Z", "2024-03-05T10:00:00Zjunk", "2024-3-05T10:00:00Z"}) {
        EXPECT_FALSE(parse_rfc3339(text).has_value()) << text;
    }
}
