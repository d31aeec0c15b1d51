#include "vorlaquin/store-google/page_data.hpp"

#include <gtest/gtest.h>

#include "play_fixture.hpp"

namespace vorlaquin::store_google {
namespace {

using namespace testing;

PlayParseError parse_error_of(const PlayStoreError& e) {
    EXPECT_EQ(e.kind, PlayStoreError::Kind::Parse);
    return e.parse;
}

TEST(CollectDataBlocks, ReadsKeyedBlocksInPageOrder) {
    const std::string page = page_with({data_block("ds:1", Json::array({1, "a"})),
                                        "<script>AF_initDataCallback({key: 'ds:2', data:true});",
                                        data_block("ds:3", Json{{"x", 1}})});
    auto blocks = collect_data_blocks(page, "search");
    ASSERT_TRUE(blocks) << display_store_google_error(blocks.error());
    ASSERT_EQ(blocks->size(), 3u);
    EXPECT_EQ((*blocks)[0].key, "ds:1");
    EXPECT_EQ(*(*blocks)[0].data, Json::array({1, "a"}));
    EXPECT_EQ(*(*blocks)[1].data, Json(true));
    EXPECT_EQ((*blocks)[2].key, "ds:3");
}

TEST(CollectDataBlocks, SkipsBlocksWithoutKeyOrNearbyData) {
    const std::string far_data =
        "AF_initDataCallback({key: 'ds:4', " + std::string(300, 'x') + " data:[1]});";
    const std::string long_key =
        "AF_initDataCallback({key: '" + std::string(32, 'k') + "', data:[1]});";
    for (const std::string& page : {std::string("AF_initDataCallback({ key: 'ds:4', data:[1]});"),
                                    far_data, long_key, std::string("<html>consent</html>")}) {
        auto blocks = collect_data_blocks(page, "search");
        ASSERT_FALSE(blocks);
        EXPECT_EQ(display_store_google_error(blocks.error()),
                  "Google Play parse error: no AF_initDataCallback data blocks found in search "
                  "page (consent/captcha page or markup change)");
    }
    // A key of 31 bytes still fits.
    EXPECT_TRUE(collect_data_blocks(
        "AF_initDataCallback({key: '" + std::string(31, 'k') + "', data:[1]});", "details"));
}

TEST(CollectDataBlocks, BadDataFailsTheWholePage) {
    struct Case {
        std::string data;
        std::string message_start;
    };
    const Case cases[] = {
        {"   ", "empty payload"},
        {"[1,2", "[json.exception"},
        {"12abc, x", "[json.exception"},
        {std::string(129, '[') + std::string(129, ']'), "recursion limit exceeded"},
    };
    for (const auto& c : cases) {
        const std::string page =
            data_block("ds:0", Json(1)) + "AF_initDataCallback({key: 'ds:9', data:" + c.data;
        auto blocks = collect_data_blocks(page, "details");
        ASSERT_FALSE(blocks) << c.data;
        const PlayParseError e = parse_error_of(blocks.error());
        EXPECT_EQ(e.kind, PlayParseError::Kind::BadDataBlock);
        EXPECT_EQ(e.what, "ds:9");
        EXPECT_TRUE(e.message.starts_with(c.message_start)) << e.message;
    }
    EXPECT_TRUE(collect_data_blocks("AF_initDataCallback({key: 'a', data:128}", "x"));
    EXPECT_TRUE(collect_data_blocks(
        "AF_initDataCallback({key: 'a', data:" + std::string(128, '[') + std::string(128, ']'),
        "x"));
}

TEST(ReadDetailsRecord, FillsEveryFieldFromItsPosition) {
    RecordSpec spec{"com.example.notes", "  Notes Pro "};
    auto details = read_details_record(details_record(spec), "fallback.pkg");
    ASSERT_TRUE(details);
    const AppSummary& app = details->app;
    EXPECT_EQ(app.store, Store::google);
    EXPECT_EQ(app.id, "com.example.notes");
    EXPECT_EQ(app.name, "Notes Pro");
    EXPECT_EQ(app.developer, "Dev Co");
    EXPECT_EQ(app.subtitle, "A fine app");
    EXPECT_EQ(details->short_description, "A fine app");
    EXPECT_EQ(app.icon_url, "https://img/icon.png");
    EXPECT_EQ(app.store_url, "https://play.google.com/store/apps/details?id=com.example.notes");
    EXPECT_EQ(app.genre, "Tools");
    EXPECT_EQ(app.rating_count, 1200u);
    EXPECT_FLOAT_EQ(*app.rating, 4.5f);
    EXPECT_EQ(app.installs, 1'000'000u);
    EXPECT_EQ(details->screenshots,
              (std::vector<std::string>{"https://img/s1.png", "https://img/s2.png"}));
    EXPECT_EQ(details->description, "Full \ndescription");
    EXPECT_EQ(details->header_image, "https://img/header.png");
}

TEST(ReadDetailsRecord, ShortRecordKeepsRatingAndInstallsAndFindsItsPackage) {
    RecordSpec spec{"com.short.app", "Short"};
    spec.name_in_77 = false;
    Json record = details_record(spec);
    record.get_ref<Json::array_t&>().resize(60);
    auto details = read_details_record(record, "fallback.pkg");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->app.id, "com.short.app");
    EXPECT_EQ(details->app.rating_count, 1200u);
    EXPECT_EQ(details->app.installs, 1'000'000u);
    EXPECT_FALSE(details->app.developer || details->app.subtitle || details->app.icon_url ||
                 details->app.genre || details->description);
    EXPECT_TRUE(details->screenshots.empty());

    record[41][0][2] = "https://example.com/elsewhere";
    EXPECT_EQ(read_details_record(record, "fallback.pkg")->app.id, "fallback.pkg");
}

TEST(ReadDetailsRecord, InstallsAndSummaryEdgeCases) {
    Json record = details_record({"a.b", "Name"});
    struct Case {
        Json installs;
        std::optional<std::uint64_t> expected;
    };
    const Case cases[] = {
        {Json::array({nullptr, 5e9}), 5'000'000'000ULL},
        {Json::array({"1,000,000+", -1}), 1'000'000},
        {Json::array({nullptr, -1}), std::nullopt},
        {Json::array({"500+", 700}), 700},
        {Json("10+"), std::nullopt},
    };
    for (const auto& c : cases) {
        record[13] = c.installs;
        EXPECT_EQ(read_details_record(record, "a.b")->app.installs, c.expected) << c.installs;
    }
    record[73] = Json::array({Json::array({nullptr, "<br>"})});
    EXPECT_EQ(read_details_record(record, "a.b")->app.subtitle, "");
    record[73] = Json::array({Json::array({nullptr, "   "})});
    EXPECT_EQ(read_details_record(record, "a.b")->app.subtitle, std::nullopt);
}

TEST(ReadDetailsRecord, NameIsRequired) {
    for (const Json& record : {Json::array(), Json::array({Json::array({"  "})}),
                               Json::array({Json::array({7})}), Json("x")}) {
        auto details = read_details_record(record, "a.b");
        ASSERT_FALSE(details);
        EXPECT_EQ(display_store_google_error(details.error()),
                  "Google Play parse error: missing required field title in details data");
    }
}

TEST(ParseSearchPage, ReadsMainAndClusterCardsOnce) {
    const Json data = search_data({
        main_item(details_record({"com.first.app", "First"}), "com.first.app"),
        cluster_item({cluster_card("com.second.app", "Second"), cluster_card("bad id", "Bad"),
                      cluster_card("com.first.app", "First again")}),
        cluster_item({cluster_card("com.similar.app", "Similar")}, "similar_apps_12"),
        cluster_item({cluster_card("com.third.app", "Third")}, "similar_app"),
    });
    const std::string page =
        page_with({data_block("ds:3", Json::array({1})), data_block("ds:4", data)});
    auto apps = parse_search_page(page);
    ASSERT_TRUE(apps) << display_store_google_error(apps.error());
    std::vector<std::string> ids;
    for (const auto& a : *apps) ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"com.first.app", "com.second.app", "com.third.app"}));
    const AppSummary& second = (*apps)[1];
    EXPECT_EQ(second.name, "Second");
    EXPECT_EQ(second.developer, "Cluster Dev");
    EXPECT_EQ(second.genre, "Games");
    EXPECT_EQ(second.installs, 5000u);
    EXPECT_EQ(second.icon_url, "https://img/com.second.app.png");
    EXPECT_FALSE(second.subtitle);
    EXPECT_EQ(second.rating_count, 0u);
}

TEST(ParseSearchPage, FallsBackToAnyKeyWithTheShape) {
    const Json data = search_data({main_item(details_record({"x.y", "XY"}), "x.y")});
    auto apps = parse_search_page(
        page_with({data_block("ds:4", Json::array({1})), data_block("ds:3", data)}));
    ASSERT_TRUE(apps);
    ASSERT_EQ(apps->size(), 1u);

    auto none = parse_search_page(page_with({data_block("ds:4", Json::array({1}))}));
    ASSERT_FALSE(none);
    EXPECT_EQ(display_store_google_error(none.error()),
              "Google Play parse error: no data block with the expected search structure");
}

TEST(ParseDetailsPage, PrefersTheDs5Block) {
    const std::string page =
        page_with({data_block("ds:2", details_data(details_record({"other.app", "Other"}))),
                   data_block("ds:5", details_data(details_record({"the.app", "The App"})))});
    auto details = parse_details_page(page, "the.app");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->app.name, "The App");

    auto missing = parse_details_page(page_with({data_block("ds:5", Json::array({1, 2}))}), "a.b");
    ASSERT_FALSE(missing);
    EXPECT_EQ(parse_error_of(missing.error()), PlayParseError::missing_block("details"));
}

}  // namespace
}  // namespace vorlaquin::store_google
