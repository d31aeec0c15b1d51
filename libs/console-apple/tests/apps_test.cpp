#include "vorlaquin/console-apple/apps.hpp"

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "vorlaquin/console-apple/versions.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

struct AscApps : FakeAsc {};

TEST_F(AscApps, ReadsAppsWithAbsentAttributesAsEmptyOrNone) {
    answer("GET", "/v1/apps", R"({"data":[
        {"type":"apps","id":"1","attributes":{"name":"Fit","bundleId":"com.fit","sku":"F1",
                                              "primaryLocale":"en-US"}},
        {"type":"apps","id":"2","attributes":{}}]})");
    auto apps = list_asc_apps(*client);
    ASSERT_TRUE(apps) << display_asc_error(apps.error());
    EXPECT_EQ(*apps, (std::vector<AscApp>{{"1", "Fit", "com.fit", "F1", "en-US"},
                                          {"2", "", "", std::nullopt, std::nullopt}}));
    EXPECT_EQ(server.requests().at(0).target,
              "/v1/apps?limit=200&fields[apps]=name,bundleId,sku,primaryLocale");

    answer("GET", "/v1/apps", R"({"data":[{"id":"1"},{"attributes":{"name":"no id"}}]})");
    EXPECT_EQ(count_asc_apps(*client).error().text, "resource without id");
}

TEST_F(AscApps, ReadsAppInfosAndTheirLocalizations) {
    answer("GET", "/v1/apps/9/appInfos", R"({"data":[
        {"id":"i1","attributes":{"appStoreState":"READY_FOR_DISTRIBUTION"}},
        {"id":"i2","attributes":{"state":"PREPARE_FOR_SUBMISSION","appStoreState":"X"}},
        {"id":"i3","attributes":{"state":5}}]})");
    auto infos = list_app_infos(*client, "9");
    ASSERT_TRUE(infos) << display_asc_error(infos.error());
    EXPECT_EQ(*infos, (std::vector<AscAppInfo>{{"i1", "READY_FOR_DISTRIBUTION"},
                                               {"i2", "PREPARE_FOR_SUBMISSION"},
                                               {"i3", std::nullopt}}));
    EXPECT_EQ(editable_app_info(*infos)->id, "i2");

    answer("GET", "/v1/appInfos/i2/appInfoLocalizations",
           R"({"data":[{"id":"l1","attributes":{"locale":"en-US","name":"Fit"}},
                       {"id":"l2","attributes":{"name":"no locale"}}]})");
    auto localizations = list_app_info_localizations(*client, "i2");
    ASSERT_FALSE(localizations);
    EXPECT_EQ(localizations.error().text, "missing attribute 'locale'");

    auto bad = list_app_infos(*client, "9/../x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, AscError::Kind::InvalidInput);
    EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(AscApps, WritesOnlyPresentFieldsOfAnAppInfoLocalization) {
    const std::string written =
        R"({"data":{"type":"appInfoLocalizations","id":"l1","attributes":{"locale":"de-DE"}}})";
    answer("PATCH", "/v1/appInfoLocalizations/l1", written);
    answer("POST", "/v1/appInfoLocalizations", written);
    answer("PATCH", "/v1/appInfoLocalizations/l1", written);

    ASSERT_TRUE(save_app_info_localization(*client, "i1", "de-DE", {}, "l1"));
    ASSERT_TRUE(save_app_info_localization(*client, "i1", "de-DE", {}, std::nullopt));
    auto saved =
        save_app_info_localization(*client, "i1", "de-DE", {.name = "Fit", .subtitle = ""}, "l1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->locale, "de-DE");
    const auto seen = server.requests();
    EXPECT_EQ(json::parse(seen[0].body),
              json::parse(R"({"data":{"type":"appInfoLocalizations","id":"l1","attributes":{}}})"));
    EXPECT_EQ(seen[1].body,
              R"({"data":{"attributes":{"locale":"de-DE"},"relationships":{"appInfo":{"data":)"
              R"({"id":"i1","type":"appInfos"}}},"type":"appInfoLocalizations"}})");
    EXPECT_EQ(json::parse(seen[2].body)["data"]["attributes"],
              json::parse(R"({"name":"Fit","subtitle":""})"));

    auto bad = save_app_info_localization(*client, "i1", "de-DE", {}, "l 1");
    ASSERT_FALSE(bad);
    EXPECT_EQ(server.request_count(), 3u);
}

TEST(MergeAscLocalizations, GivesOneListingPerExactLocaleInByteOrder) {
    const std::vector<AscAppInfoLocalization> infos{
        {"a1", "en-US", "Fit", "Move more", "https://p"}, {"a2", "de-DE", "Fit DE", std::nullopt}};
    const std::vector<AscVersionLocalization> versions{
        {"v1", "de-DE", "laufen", "Beschreibung", "Promo", "neu"},
        {"v2", "fr-FR", "courir", std::nullopt, std::nullopt},
        {"v3", "en-us", "lower", std::nullopt, std::nullopt}};
    auto listings = merge_asc_localizations(infos, versions);
    ASSERT_EQ(listings.size(), 4u);
    EXPECT_EQ(listings[0].locale, "de-DE");
    EXPECT_EQ(listings[0].title, "Fit DE");
    EXPECT_EQ(listings[0].keywords, "laufen");
    EXPECT_EQ(listings[0].promotional_text, "Promo");
    EXPECT_EQ(listings[1].locale, "en-US");
    EXPECT_EQ(listings[1].subtitle, "Move more");
    EXPECT_EQ(listings[1].keywords, std::nullopt);
    EXPECT_EQ(listings[2].locale, "en-us");
    EXPECT_EQ(listings[3].locale, "fr-FR");
    EXPECT_EQ(listings[3].title, std::nullopt);
    EXPECT_EQ(listings[3].short_description, std::nullopt);

    EXPECT_EQ(find_app_info_localization(infos, "EN-us")->id, "a1");
    EXPECT_EQ(find_app_info_localization(infos, "fr-FR"), nullptr);
}

}  // namespace
}  // namespace vorlaquin::console_apple
