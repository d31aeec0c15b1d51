#include "vorlaquin/console-apple/publish.hpp"

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using rules::ListingField;
using testing::FakeAsc;

constexpr const char* kVersionLocalizations = "/v1/appStoreVersionLocalizations";
constexpr const char* kAppInfoLocalizations = "/v1/appInfoLocalizations";

struct PublishLocale : FakeAsc {
    PublishContext context{
        .version_id = "ver1",
        .app_info_localizations = {{"ai-en", "en-US", "Fit", "Move more", std::nullopt}},
        .version_localizations = {{"vl-en", "en-US", "run,walk", "Track every step", "Promo"}},
        .links = {},
        .app_info_id = "info1",
        .primary_locale = "en-US",
    };

    rules::Listing english() const {
        return {"en-US", "Fit", "Move more", "run,walk", std::nullopt, "Track every step", "Promo"};
    }

    void answer_written(std::string_view method, std::string_view path, std::string id,
                        std::string locale) {
        answer(method, path,
               json{{"data", {{"id", id}, {"attributes", {{"locale", locale}}}}}}.dump());
    }

    json body_of(std::size_t request) const {
        return json::parse(server.requests().at(request).body)["data"];
    }
};

TEST_F(PublishLocale, EqualTextsSendNothing) {
    auto outcome = publish_locale_listing(*client, context, english());
    EXPECT_EQ(outcome.status, PublishStatus::Unchanged);
    EXPECT_TRUE(outcome.changes.empty());
    EXPECT_TRUE(outcome.notes.empty());
    EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(PublishLocale, ANewLocaleIsCreatedWithThePrimaryDescription) {
    answer_written("POST", kVersionLocalizations, "vl-fr", "fr-FR");
    answer_written("POST", kAppInfoLocalizations, "ai-fr", "fr-FR");
    rules::Listing french{" fr-FR ",    "Forme",      "Bouger",    "courir",
                          std::nullopt, std::nullopt, std::nullopt};
    auto outcome = publish_locale_listing(*client, context, french);

    EXPECT_EQ(outcome.status, PublishStatus::Created);
    EXPECT_EQ(outcome.locale, "fr-FR");
    EXPECT_EQ(outcome.changes, (std::vector<FieldChange>{
                                   {ListingField::keywords, std::nullopt, "courir"},
                                   {ListingField::description, std::nullopt, "Track every step"},
                                   {ListingField::title, std::nullopt, "Forme"},
                                   {ListingField::subtitle, std::nullopt, "Bouger"}}));
    EXPECT_EQ(outcome.notes,
              (std::vector<std::string>{"description copied from primary locale en-US"}));
    ASSERT_EQ(server.request_count(), 2u);
    EXPECT_EQ(
        body_of(0)["attributes"],
        (json{{"locale", "fr-FR"}, {"keywords", "courir"}, {"description", "Track every step"}}));
    EXPECT_EQ(body_of(0)["relationships"]["appStoreVersion"]["data"]["id"], "ver1");
    EXPECT_EQ(body_of(1)["attributes"],
              (json{{"locale", "fr-FR"}, {"name", "Forme"}, {"subtitle", "Bouger"}}));
    EXPECT_EQ(body_of(1)["relationships"]["appInfo"]["data"]["id"], "info1");
}

TEST_F(PublishLocale, ARefusedNameStillWritesTheSubtitle) {
    answer("PATCH", "/v1/appInfoLocalizations/ai-en",
           R"({"errors":[{"code":"ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE","detail":"taken",
               "source":{"pointer":"/data/attributes/name"}}]})",
           409);
    answer_written("PATCH", "/v1/appInfoLocalizations/ai-en", "ai-en", "en-US");
    auto listing = english();
    listing.title = "Fitness";
    listing.subtitle = "Move much more";
    auto outcome = publish_locale_listing(*client, context, listing);

    EXPECT_EQ(outcome.status, PublishStatus::Updated);
    EXPECT_EQ(outcome.name_taken, "Fitness");
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(outcome.changes,
              (std::vector<FieldChange>{{ListingField::subtitle, "Move more", "Move much more"}}));
    EXPECT_EQ(outcome.notes,
              (std::vector<std::string>{"another app already uses the name \"Fitness\""}));
    ASSERT_EQ(server.request_count(), 2u);
    EXPECT_EQ(body_of(0)["attributes"],
              (json{{"name", "Fitness"}, {"subtitle", "Move much more"}}));
    EXPECT_EQ(body_of(1)["attributes"], (json{{"subtitle", "Move much more"}}));
}

TEST_F(PublishLocale, NoEditableAppInfoLocksNameAndSubtitle) {
    answer_written("PATCH", "/v1/appStoreVersionLocalizations/vl-en", "vl-en", "en-US");
    context.app_info_id.reset();
    auto listing = english();
    listing.keywords = "";
    listing.subtitle = "Sweat";
    auto outcome = publish_locale_listing(*client, context, listing);

    EXPECT_EQ(outcome.status, PublishStatus::Failed);
    EXPECT_EQ(outcome.error,
              "invalid input: name/subtitle are locked: no app info is in an editable state");
    EXPECT_EQ(outcome.changes,
              (std::vector<FieldChange>{{ListingField::keywords, "run,walk", ""}}));
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(body_of(0)["attributes"], (json{{"keywords", ""}}));
}

TEST_F(PublishLocale, LinksAreTrimmedNeverClearedAndNoted) {
    context.version_localizations[0].whats_new = "Bug fixes";
    context.links["en-US"] = {.whats_new = "  Bug fixes ",
                              .marketing_url = "   ",
                              .support_url = " https://s.test ",
                              .privacy_url = "https://p.test"};
    answer_written("PATCH", "/v1/appStoreVersionLocalizations/vl-en", "vl-en", "en-US");
    answer("PATCH", "/v1/appInfoLocalizations/ai-en", R"({"errors":[{"detail":"A"}]})", 500);
    auto outcome = publish_locale_listing(*client, context, english());

    EXPECT_EQ(outcome.status, PublishStatus::Failed);
    EXPECT_EQ(outcome.error, "App Store Connect API error 500: A");
    EXPECT_EQ(outcome.notes, (std::vector<std::string>{"support URL updated"}));
    EXPECT_EQ(body_of(0)["attributes"], (json{{"supportUrl", "https://s.test"}}));
    EXPECT_EQ(body_of(1)["attributes"], (json{{"privacyPolicyUrl", "https://p.test"}}));
}

TEST_F(PublishLocale, LocalesMatchConsoleLocalizationsIgnoringAsciiCaseButLinksExactly) {
    context.links["en-US"] = {.support_url = "https://s.test"};
    answer_written("PATCH", "/v1/appStoreVersionLocalizations/vl-en", "vl-en", "en-US");
    auto listing = english();
    listing.locale = "EN-us";
    listing.keywords = "run";
    auto outcome = publish_locale_listing(*client, context, listing);
    EXPECT_EQ(outcome.locale, "EN-us");
    EXPECT_EQ(outcome.status, PublishStatus::Updated);
    EXPECT_TRUE(outcome.notes.empty());
    ASSERT_EQ(server.request_count(), 1u);
    EXPECT_EQ(body_of(0)["attributes"], (json{{"keywords", "run"}}));
}

TEST_F(PublishLocale, ANewLocaleWithoutTitleSkipsItsAppInfoAndErrorsJoin) {
    answer("POST", kVersionLocalizations, R"({"errors":[{"detail":"bad"}]})", 422);
    rules::Listing german{"de-DE",      std::nullopt, "Bewegen",   "laufen",
                          std::nullopt, "Text",       std::nullopt};
    auto outcome = publish_locale_listing(*client, context, german);
    EXPECT_EQ(outcome.status, PublishStatus::Failed);
    EXPECT_EQ(outcome.error, "App Store Connect API error 422: bad");
    EXPECT_TRUE(outcome.changes.empty());
    EXPECT_EQ(outcome.notes, (std::vector<std::string>{
                                 "name required to add this locale's app info; subtitle skipped"}));
    EXPECT_EQ(server.request_count(), 1u);

    answer("PATCH", "/v1/appStoreVersionLocalizations/vl-en", R"({"errors":[{"detail":"one"}]})",
           500);
    answer("PATCH", "/v1/appInfoLocalizations/ai-en", R"({"errors":[{"detail":"two"}]})", 500);
    auto listing = english();
    listing.keywords = "x";
    listing.title = "y";
    auto both = publish_locale_listing(*client, context, listing);
    EXPECT_EQ(both.error,
              "App Store Connect API error 500: one; App Store Connect API error 500: two");
}

}  // namespace
}  // namespace vorlaquin::console_apple
