// The `search_store` query over a fake store on 127.0.0.1: the limit rule, the normalised term and
// country, the store's own errors, and the links that the store-link check refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/queries/store_search.hpp"

namespace vorlaquin::engine::testing {
namespace {

constexpr std::string_view kStoreSearchItunesPath = "/itunes-host/search";

// An iTunes search answer of `count` apps, the first with the given icon link.
std::string store_search_answer(int count, const std::string& first_icon) {
    nlohmann::json results = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        nlohmann::json app = {
            {"wrapperType", "software"},
            {"kind", "software"},
            {"trackId", 1000 + i},
            {"trackName", "App " + std::to_string(i)},
            {"trackViewUrl", "https://apps.apple.com/us/app/id" + std::to_string(1000 + i)}};
        if (i == 0) app["artworkUrl100"] = first_icon;
        results.push_back(app);
    }
    return nlohmann::json{{"resultCount", results.size()}, {"results", results}}.dump();
}

std::string store_search_param(const testkit::RecordedRequest& request, std::string_view key) {
    const std::string query = request.query();
    const std::string needle = std::string(key) + "=";
    std::size_t at = 0;
    while (at <= query.size()) {
        const std::size_t amp = query.find('&', at);
        const std::string piece = query.substr(at, amp == std::string::npos ? amp : amp - at);
        if (piece.starts_with(needle)) return piece.substr(needle.size());
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return {};
}

class StoreSearchQueryTest : public FakeStoreFixture {};

TEST_F(StoreSearchQueryTest, TheLimitIsBoundedAndTheCountryLowerCased) {
    const struct {
        std::optional<std::uint32_t> limit;
        std::string asked;
        std::size_t given;
    } cases[] = {{std::nullopt, "10", 10}, {0, "1", 1}, {500, "200", 200}, {7, "7", 7}};
    for (const auto& c : cases) {
        server.enqueue(
            "GET", kStoreSearchItunesPath,
            testkit::fake_json(store_search_answer(250, "https://is1-ssl.mzstatic.com/a.png")));
        const auto apps = search_store(*engine, Store::apple, " fitness ", "US", c.limit);
        ASSERT_TRUE(apps) << apps.error().message;
        EXPECT_EQ(apps->size(), c.given);
        const auto requests = server.requests_to(kStoreSearchItunesPath);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(store_search_param(requests.back(), "limit"), c.asked);
        EXPECT_EQ(store_search_param(requests.back(), "country"), "us");
        EXPECT_EQ(store_search_param(requests.back(), "term"), "fitness");
    }
    EXPECT_EQ(store_search_limit(std::nullopt), 10u);
    EXPECT_EQ(store_search_limit(0), 1u);
    EXPECT_EQ(store_search_limit(200), 200u);
    EXPECT_EQ(store_search_limit(201), 200u);
}

TEST_F(StoreSearchQueryTest, ABlankTermReachesTheStoreSearchEmpty) {
    const auto apps = search_store(*engine, Store::apple, " \t\u00a0", "us", std::nullopt);
    ASSERT_FALSE(apps);
    EXPECT_EQ(apps.error().code, "invalid_input");
    EXPECT_EQ(apps.error().message, "invalid input: search term is empty");
    EXPECT_TRUE(server.requests_to(kStoreSearchItunesPath).empty());
}

TEST_F(StoreSearchQueryTest, LinksTheCheckRefusesAreDropped) {
    const struct {
        std::string icon;
        bool kept;
    } cases[] = {{"https://is1-ssl.mzstatic.com/image/a.png", true},
                 {"http://is1-ssl.mzstatic.com/image/a.png", false},
                 {"https://evil.example.com/a.png", false}};
    for (const auto& c : cases) {
        server.enqueue("GET", kStoreSearchItunesPath,
                       testkit::fake_json(store_search_answer(1, c.icon)));
        const auto apps = search_store(*engine, Store::apple, "fit", "us", 5);
        ASSERT_TRUE(apps) << apps.error().message;
        ASSERT_EQ(apps->size(), 1u);
        EXPECT_EQ(apps->front().icon_url.has_value(), c.kept) << c.icon;
        EXPECT_TRUE(apps->front().store_url.has_value());
    }
}

TEST_F(StoreSearchQueryTest, StoreFailuresComeBackUnchanged) {
    server.set_default("GET", std::string(kStoreSearchItunesPath), testkit::fake_text(429, "busy"));
    const auto apps = search_store(*engine, Store::apple, "fit", "us", 5);
    ASSERT_FALSE(apps);
    EXPECT_EQ(apps.error().code, "rate_limited");
}

}  // namespace
}  // namespace vorlaquin::engine::testing
