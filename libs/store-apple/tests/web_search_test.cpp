#include "vorlaquin/store-apple/web_search.hpp"

#include <gtest/gtest.h>

#include "apple_fixture.hpp"
#include "vorlaquin/store-apple/lookup.hpp"

namespace vorlaquin::store_apple {
namespace {

using Ids = std::vector<std::string>;

std::string answer(const std::string& bubbles, const std::string& lockups) {
    return R"({"pageData":{"bubbles":)" + bubbles +
           R"(},"storePlatformData":{"native-search-lockup":{"results":)" + lockups +
           R"(},"other-section":{"results":{}}}})";
}

TEST(ParseStoreSearch, TakesIdsFromTheSoftwareBubble) {
    struct Case {
        std::string bubbles;
        Ids want;
    } cases[] = {
        {R"([{"name":"editorial","results":[{"id":"9"}]},{"name":"software","results":[{"id":"1"}]}])",
         {"1"}},
        {R"([{"name":"a","results":[{"id":"5"}]},{"name":null,"results":[{"id":"6"}]}])", {"5"}},
        {R"([{"name":"software","results":[{"id":"10"},{"id":20},{"id":""},{"id":null},{"id":true},{"id":"10"}]}])",
         {"10", "20", "10"}},
        {R"([])", {}},
        {R"([{"name":"software"}])", {}},
    };
    for (const auto& c : cases) {
        auto got = parse_store_search(answer(c.bubbles, "{}"));
        ASSERT_TRUE(got) << c.bubbles << ": " << display_app_store_error(got.error());
        EXPECT_EQ(got->ids, c.want) << c.bubbles;
    }
}

TEST(ParseStoreSearch, BuildsRecordsFromLockups) {
    auto got = parse_store_search(answer("[]", R"({
        "999":{"name":"Keyed By Member","subtitle":"  ","artwork":{"url":"https://i.test/{w}x{h}{c}.{f}"},
               "genreNames":["Games","Puzzle"],"userRating":{"value":4.5},"url":"https://apps.test/id999"},
        "998":{"id":"111","name":"","subtitle":" Keep spaces ","artistName":"Dev","artwork":null,
               "genreNames":[],"userRating":{"ratingCount":12,"value":null}},
        "997":{"subtitle":"no name"},
        "996":{"name":"Null art url","artwork":{"url":null},"userRating":null}})"));
    ASSERT_TRUE(got) << display_app_store_error(got.error());
    EXPECT_TRUE(got->ids.empty());
    ASSERT_EQ(got->apps.size(), 3u);
    const AppSummary& keyed = got->apps.at("999");
    EXPECT_EQ(keyed.id, "999");
    EXPECT_FALSE(keyed.subtitle);
    EXPECT_EQ(keyed.icon_url, "https://i.test/128x128bb.png");
    EXPECT_EQ(keyed.genre, "Games");
    EXPECT_EQ(keyed.rating, 4.5f);
    EXPECT_EQ(keyed.rating_count, 0u);
    EXPECT_EQ(keyed.store_url, "https://apps.test/id999");
    const AppSummary& own_id = got->apps.at("111");
    EXPECT_EQ(own_id.name, "");
    EXPECT_EQ(own_id.subtitle, " Keep spaces ");
    EXPECT_EQ(own_id.developer, "Dev");
    EXPECT_FALSE(own_id.icon_url);
    EXPECT_FALSE(own_id.genre);
    EXPECT_EQ(own_id.rating_count, 12u);
    EXPECT_FALSE(own_id.rating);
    EXPECT_FALSE(got->apps.at("996").icon_url);
    EXPECT_FALSE(got->apps.at("996").rating);
}

TEST(ParseStoreSearch, RefusesBrokenAnswers) {
    struct Case {
        std::string body;
        std::string message_start;
    } cases[] = {
        {R"({"pageData":null})", "missing pageData"},
        {R"({"storePlatformData":{}})", "missing pageData"},
        {answer(R"([{"name":"software","results":[{"notid":1}]}])", "{}"), "missing field `id`"},
        {answer("[]", R"({"1":{"id":1,"name":"x"}})"), "invalid type: integer `1`"},
        {answer("[]", R"({"1":{"name":"x","genreNames":null}})"), "invalid type: null"},
        {answer("[]", R"({"1":{"name":"x","name":"y"}})"), "duplicate field `name`"},
        {"{\"pageData\":{}} x", "syntax error"},
    };
    for (const auto& c : cases) {
        auto got = parse_store_search(c.body);
        ASSERT_FALSE(got) << c.body;
        EXPECT_EQ(got.error().context, "mzstore search");
        EXPECT_TRUE(got.error().message.starts_with(c.message_start)) << got.error().message;
    }
    // Maps keep the later of two equal member names.
    auto later = parse_store_search(answer("[]", R"({"1":{"name":"old"},"1":{"name":"new"}})"));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->apps.at("1").name, "new");
    EXPECT_TRUE(parse_store_search(R"({"pageData":{}})")->apps.empty());
}

AppSummary app(std::string id, std::string name) {
    AppSummary a;
    a.id = std::move(id);
    a.name = std::move(name);
    return a;
}

TEST(ResolveSearchIds, PrefersLookupThenPageAndSkipsUnknown) {
    std::map<std::string, AppSummary> looked_up{{"1", app("1", "lookup 1")},
                                                {"3", app("3", "lookup 3")}};
    std::map<std::string, AppSummary> page{{"2", app("2", "page 2")}, {"3", app("3", "page 3")}};
    auto got = resolve_search_ids({"1", "2", "4", "3"}, looked_up, page);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].name, "lookup 1");
    EXPECT_EQ(got[1].name, "page 2");
    EXPECT_EQ(got[2].name, "lookup 3");
    int calls = 0;
    resolve_search_ids({"1", "2", "3"}, looked_up, page, [&](const AppSummary&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
}

using WebSearchTest = testing::AppleFixture;

// The road of a rank check: web search, its records into the lookup cache, lookup of the ids,
// pairing in store order.
TEST_F(WebSearchTest, SearchThenLookupPairsIdsWithRecordsInStoreOrder) {
    server.enqueue("GET", "/search-host/WebObjects/MZStore.woa/wa/search",
                   testkit::fake_json(answer(
                       R"([{"name":"software","results":[{"id":"30"},{"id":"10"},{"id":"20"}]}])",
                       R"({"10":{"name":"Page Ten","subtitle":"From the page"}})")));
    server.enqueue("GET", "/itunes-host/lookup",
                   testkit::fake_json(R"({"results":[{"trackId":30,"trackName":"Lookup Thirty"},
                                                    {"trackId":20,"trackName":"Lookup Twenty"}]})"));
    const rules::MarketInfo* us = rules::find_market(Store::apple, "us");
    auto search = fetch_store_search(client, *us, " notes ");
    ASSERT_TRUE(search) << display_app_store_error(search.error());
    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.query(), "clientApplication=Software&media=software&term=notes");
    EXPECT_EQ(seen.header("X-Apple-Store-Front"), "143441-1,29");

    remember_apps(client.lookup_cache(), "us", search->apps);
    auto looked_up = lookup_apps(client, "us", search->ids);
    ASSERT_TRUE(looked_up);
    EXPECT_EQ(server.requests().at(1).query(), "id=30%2C20&country=us&entity=software");
    std::map<std::string, AppSummary> by_id;
    for (const auto& a : *looked_up) by_id.emplace(a.id, a);
    auto ranked = resolve_search_ids(search->ids, by_id, search->apps);
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].name, "Lookup Thirty");
    EXPECT_EQ(ranked[1].name, "Page Ten");
    EXPECT_EQ(ranked[1].subtitle, "From the page");
    EXPECT_EQ(ranked[2].name, "Lookup Twenty");
}

}  // namespace
}  // namespace vorlaquin::store_apple
