#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "upload_fixture.hpp"
#include "vorlaquin/console-apple/custom_pages_write.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

struct PageWriteTest : FakeAsc {
    json last_body(const std::string& path) {
        return json::parse(server.requests_to(path).back().body);
    }
    static std::string failure(const AscError& error) { return display_asc_error(error); }
};

const char* kPageWriteCreated = R"({
  "data": {"type": "appCustomProductPages", "id": "P1", "attributes": {"name": "Spring"}},
  "included": [
    {"type": "appCustomProductPageLocalizations", "id": "L1", "attributes": {"locale": "en-US"}},
    {"type": "appCustomProductPageVersions", "id": "V1", "attributes": {"deepLink": "app://x"}},
    {"type": "appCustomProductPageLocalizations", "id": "L2", "attributes": {"locale": "de-DE"}}]
})";

TEST_F(PageWriteTest, CreatesThePageWithItsVersionAndLanguagesInOneRequest) {
    answer("POST", "/v1/appCustomProductPages", kPageWriteCreated, 201);
    auto created = create_custom_page(*client, "A1", "  Spring ",
                                      {{" en-US ", "Fresh"}, {"de-DE", ""}}, "app://x", "T1");
    ASSERT_TRUE(created) << failure(created.error());
    EXPECT_EQ(created->page.id, "P1");
    EXPECT_EQ(created->version.id, "V1");
    ASSERT_EQ(created->localizations.size(), 2u);
    EXPECT_EQ(created->localizations[1].locale, "de-DE");
    EXPECT_EQ(last_body("/v1/appCustomProductPages"), json::parse(R"({
      "data": {"type": "appCustomProductPages", "attributes": {"name": "Spring"},
        "relationships": {
          "app": {"data": {"type": "apps", "id": "A1"}},
          "appCustomProductPageVersions": {"data": [{"type": "appCustomProductPageVersions", "id": "${v1}"}]},
          "appStoreVersionTemplate": {"data": {"type": "appStoreVersions", "id": "T1"}}}},
      "included": [
        {"type": "appCustomProductPageVersions", "id": "${v1}", "attributes": {"deepLink": "app://x"},
         "relationships": {"appCustomProductPageLocalizations": {"data": [
           {"type": "appCustomProductPageLocalizations", "id": "${l1}"},
           {"type": "appCustomProductPageLocalizations", "id": "${l2}"}]}}},
        {"type": "appCustomProductPageLocalizations", "id": "${l1}",
         "attributes": {"locale": "en-US", "promotionalText": "Fresh"}},
        {"type": "appCustomProductPageLocalizations", "id": "${l2}", "attributes": {"locale": "de-DE"}}]
    })"));
}

TEST_F(PageWriteTest, CreationWithoutLanguagesOrDeepLinkSendsOnlyTheBareVersion) {
    answer("POST", "/v1/appCustomProductPages", kPageWriteCreated, 201);
    ASSERT_TRUE(create_custom_page(*client, "A1", "Spring", {}, "", std::nullopt));
    const json body = last_body("/v1/appCustomProductPages");
    EXPECT_EQ(body["included"], json::parse(R"([{"type": "appCustomProductPageVersions",
        "id": "${v1}", "relationships": {"appCustomProductPageLocalizations": {"data": []}}}])"));
    EXPECT_FALSE(body["data"]["relationships"].contains("appStoreVersionTemplate"));
}

TEST_F(PageWriteTest, BadInputsAreRefusedBeforeAnythingIsSent) {
    std::string umlauts;
    for (int i = 0; i < 64; ++i) umlauts += "ü";
    struct Case {
        Result<void, AscError> outcome;
        std::string expected;
    };
    auto status_of = [](auto result) -> Result<void, AscError> {
        if (!result) return unexpected(result.error());
        return {};
    };
    const std::vector<Case> cases = {
        {status_of(create_custom_page(*client, "A1", "   ", {}, std::nullopt, std::nullopt)),
         "invalid input: a product page needs a name"},
        {status_of(check_page_name(umlauts + "ü")),
         "invalid input: a product page name has at most 64 characters"},
        {status_of(create_custom_page(*client, "A1", "N", {{"en US", std::nullopt}}, std::nullopt,
                                      std::nullopt)),
         "invalid input: invalid resource id 'en US'"},
        {status_of(create_custom_page(*client, "A1", "N", {{"en", std::string(171, 'x')}},
                                      std::nullopt, std::nullopt)),
         "invalid input: promotional text has at most 170 characters"},
        {status_of(create_custom_page(*client, "A/1", "N", {}, std::nullopt, std::nullopt)),
         "invalid input: invalid resource id 'A/1'"},
        {status_of(rename_custom_page(*client, "P 1", "")),
         "invalid input: invalid resource id 'P 1'"},
        {status_of(add_page_localization(*client, "V1", "  ", std::nullopt)),
         "invalid input: invalid resource id ''"},
        {status_of(set_page_promotional_text(*client, "bad id", std::string(171, 'x'))),
         "invalid input: promotional text has at most 170 characters"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.outcome ? "ok" : failure(c.outcome.error()), c.expected);
    }
    EXPECT_TRUE(check_page_name(umlauts));
    EXPECT_TRUE(check_promotional_text(std::string(170, 'x')));
    EXPECT_TRUE(add_page_keywords(*client, "bad id", {}));
    EXPECT_TRUE(remove_page_keywords(*client, "bad id", {}));
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(PageWriteTest, ACreatedPageWithoutItsVersionIsAnUnexpectedAnswer) {
    answer("POST", "/v1/appCustomProductPages",
           R"({"data":{"type":"appCustomProductPages","id":"P1"},"included":[
              {"type":"appCustomProductPageLocalizations","id":"L1","attributes":{"locale":"en"}}]})",
           201);
    auto created = create_custom_page(*client, "A1", "N", {}, std::nullopt, std::nullopt);
    EXPECT_EQ(failure(created.error()),
              "unexpected App Store Connect response: created page without its version");
}

TEST_F(PageWriteTest, VersionsLanguagesTextsAndKeywordsGoOutAsHanded) {
    const char* version = R"({"data":{"type":"appCustomProductPageVersions","id":"V2"}})";
    answer("POST", "/v1/appCustomProductPageVersions", version, 201);
    answer("PATCH", "/v1/appCustomProductPageVersions/V2", version);
    answer("PATCH", "/v1/appCustomProductPageVersions/V2", version);
    answer(
        "POST", "/v1/appCustomProductPageLocalizations",
        R"({"data":{"type":"appCustomProductPageLocalizations","id":"L9","attributes":{"locale":"de-DE"}}})",
        201);
    answer("PATCH", "/v1/appCustomProductPageLocalizations/L9", "{}");
    server.set_default("POST",
                       "/v1/appCustomProductPageLocalizations/L9/relationships/searchKeywords",
                       testkit::fake_text(204, ""));
    server.set_default("DELETE",
                       "/v1/appCustomProductPageLocalizations/L9/relationships/searchKeywords",
                       testkit::fake_text(204, ""));
    answer("PATCH", "/v1/appCustomProductPages/P1",
           R"({"data":{"type":"appCustomProductPages","id":"P1","attributes":{"name":"New"}}})");
    server.set_default("DELETE", "/v1/appCustomProductPages/P1", testkit::fake_text(204, ""));

    ASSERT_TRUE(create_page_version(*client, "P1", ""));
    EXPECT_FALSE(last_body("/v1/appCustomProductPageVersions")["data"].contains("attributes"));
    ASSERT_TRUE(set_page_deep_link(*client, "V2", ""));
    EXPECT_EQ(last_body("/v1/appCustomProductPageVersions/V2")["data"]["attributes"]["deepLink"],
              "");
    ASSERT_TRUE(set_page_deep_link(*client, "V2", std::nullopt));
    EXPECT_TRUE(last_body("/v1/appCustomProductPageVersions/V2")["data"]["attributes"]["deepLink"]
                    .is_null());
    auto language = add_page_localization(*client, "V2", " de-DE ", "");
    ASSERT_TRUE(language);
    EXPECT_EQ(language->id, "L9");
    EXPECT_EQ(last_body("/v1/appCustomProductPageLocalizations")["data"]["attributes"],
              json::parse(R"({"locale":"de-DE"})"));
    ASSERT_TRUE(set_page_promotional_text(*client, "L9", ""));
    EXPECT_EQ(
        last_body(
            "/v1/appCustomProductPageLocalizations/L9")["data"]["attributes"]["promotionalText"],
        "");
    ASSERT_TRUE(add_page_keywords(*client, "L9", {"photo editor", "Filters"}));
    ASSERT_TRUE(remove_page_keywords(*client, "L9", {"old"}));
    const auto keyword_requests =
        server.requests_to("/v1/appCustomProductPageLocalizations/L9/relationships/searchKeywords");
    ASSERT_EQ(keyword_requests.size(), 2u);
    EXPECT_EQ(json::parse(keyword_requests[0].body),
              json::parse(R"({"data":[{"type":"appKeywords","id":"photo editor"},
                                      {"type":"appKeywords","id":"Filters"}]})"));
    EXPECT_EQ(keyword_requests[1].method, "DELETE");
    EXPECT_EQ(json::parse(keyword_requests[1].body)["data"][0]["id"], "old");
    auto renamed = rename_custom_page(*client, "P1", " New ");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(last_body("/v1/appCustomProductPages/P1")["data"]["attributes"]["name"], "New");
    EXPECT_TRUE(delete_custom_page(*client, "P1"));
}

TEST_F(PageWriteTest, PageScreenshotsAreCheckedAsAWholeFirst) {
    const std::vector<ScreenshotSetUpload> sets = {
        {"en-US", "APP_IPHONE_65", {testing::png_image("a.png", 1284, 2778)}},
        {"de-DE", "APP_IPHONE_65", {testing::png_image("b.png", 10, 10)}}};
    auto uploaded = upload_page_screenshots(*client, testing::short_transfer_options(),
                                            {{"en-US", "L1"}, {"de-DE", "L2"}}, sets);
    EXPECT_EQ(failure(uploaded.error()),
              "invalid input: de-DE APP_IPHONE_65: b.png is 10×10; APP_IPHONE_65 takes 1284×2778, "
              "1242×2688 (or turned)");
    EXPECT_EQ(server.request_count(), 0u);
    auto missing =
        upload_page_screenshots(*client, testing::short_transfer_options(), {}, {sets[0]});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->at(0).error,
              "invalid input: locale en-US is not on the product page; add it before uploading "
              "screenshots");
}

}  // namespace
}  // namespace vorlaquin::console_apple
