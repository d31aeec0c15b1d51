// The checks before a publish writes anything, and the version it writes into.
#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "vorlaquin/console-apple/publish.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

rules::Listing titled(std::string locale, std::string title) {
    rules::Listing listing;
    listing.locale = std::move(locale);
    listing.title = std::move(title);
    return listing;
}

TEST(PublishChecks, TheFirstFailingListingStopsEverything) {
    rules::Listing long_description = titled("en-US", "Fit");
    long_description.description = std::string(4001, 'x');
    rules::Listing long_promo = titled("en-US", "Fit");
    long_promo.promotional_text = std::string(171, 'x');
    struct Case {
        std::vector<rules::Listing> listings;
        std::string message;
    };
    const Case cases[] = {
        {{titled("pt_BR", "Fit")}, "invalid locale 'pt_BR'"},
        {{titled("  ", "Fit")}, "invalid locale '  '"},
        {{titled("de-DE", "Fit"), titled(" DE-de ", "Fit")}, "duplicate locale 'DE-de'"},
        {{titled("de-DE", std::string(31, 'x'))}, "de-DE: Title is 31 characters (limit 30)"},
        {{long_description}, "en-US: Description is 4001 characters (limit 4000)"},
        {{long_promo}, "en-US: PromotionalText is 171 characters (limit 170)"},
    };
    for (const Case& c : cases) {
        const auto got = check_publish_listings(c.listings);
        ASSERT_FALSE(got) << c.message;
        EXPECT_EQ(display_asc_error(got.error()), "invalid input: " + c.message);
    }

    rules::Listing fits = titled(" de-DE ", "\u00e9" + std::string(29, 'x'));
    fits.description = std::string(4000, 'x');
    fits.short_description = "Play only";
    const auto passed = check_publish_listings({fits, titled("fr-FR", "Forme")});
    ASSERT_TRUE(passed) << display_asc_error(passed.error());
    EXPECT_EQ(*passed, (std::vector<std::string>{
                           "de-DE: short description is a Google Play field and was ignored"}));
    EXPECT_EQ(display_asc_error(parse_version_string("2.x").error()),
              "invalid input: invalid version string '2.x'");
}

struct PublishVersionTest : FakeAsc {
    static std::string versions(const std::string& items) { return "{\"data\":[" + items + "]}"; }
    static std::string version(const std::string& id, const std::string& number,
                               const std::string& state) {
        return R"({"type":"appStoreVersions","id":")" + id +
               R"(","attributes":{"platform":"IOS","versionString":")" + number +
               R"(","appStoreState":")" + state + R"("}})";
    }
};

TEST_F(PublishVersionTest, ReusesRenamesOrCreatesTheVersion) {
    const std::string list = "/v1/apps/9/appStoreVersions";
    answer("GET", list, versions(version("v2", "2.0", "PREPARE_FOR_SUBMISSION")));
    answer("PATCH", "/v1/appStoreVersions/v2", "{\"data\":" + version("v2", "2.1", "PREPARE_FOR_SUBMISSION") + "}");
    auto renamed = settle_publish_version(*client, "9", "2.1");
    ASSERT_TRUE(renamed) << display_asc_error(renamed.error());
    EXPECT_EQ(renamed->action, (VersionAction{VersionActionKind::renamed, "2.0"}));
    EXPECT_EQ(renamed->version.version_string, "2.1");

    answer("GET", list, versions(version("v2", "2.1", "REJECTED")));
    auto reused = settle_publish_version(*client, "9", "2.1");
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->action, (VersionAction{VersionActionKind::reused, ""}));

    answer("GET", list, versions(version("v1", "1.0", "READY_FOR_SALE")));
    answer("POST", "/v1/appStoreVersions", "{\"data\":" + version("v3", "1.1", "PREPARE_FOR_SUBMISSION") + "}");
    auto created = settle_publish_version(*client, "9", "1.1");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->action.kind, VersionActionKind::created);
    EXPECT_EQ(json::parse(server.requests().back().body)["data"]["attributes"],
              (json{{"platform", "IOS"}, {"versionString", "1.1"}}));

    // A 409 finds the version someone else just made editable.
    answer("GET", list, versions(""));
    answer("POST", "/v1/appStoreVersions", R"({"errors":[{"detail":"exists"}]})", 409);
    answer("GET", list, versions(version("v4", "3.0", "PREPARE_FOR_SUBMISSION")));
    auto raced = settle_publish_version(*client, "9", "3.0");
    ASSERT_TRUE(raced) << display_asc_error(raced.error());
    EXPECT_EQ(raced->action.kind, VersionActionKind::reused);
}

TEST_F(PublishVersionTest, AVersionThatCannotTakeTextsIsRefused) {
    const std::string list = "/v1/apps/9/appStoreVersions";
    struct Case {
        std::string versions;
        std::string message;
    };
    const Case cases[] = {
        {versions(version("v1", "2.0", "IN_REVIEW")),
         "App Store Connect cannot take a new version while version 2.0 is in review. Wait until "
         "the review ends, or remove it from review in App Store Connect (the version becomes "
         "editable and the next publish writes into it)."},
        {versions(version("v1", "2.0", "READY_FOR_SALE")),
         "invalid input: version 2.0 already exists and is not editable; pick a newer version"},
    };
    for (const Case& c : cases) {
        answer("GET", list, c.versions);
        const auto got = settle_publish_version(*client, "9", "2.0");
        ASSERT_FALSE(got) << c.message;
        EXPECT_EQ(display_asc_error(got.error()), c.message);
    }
    // A 409 with nothing editable afterwards names the version Apple is working on.
    answer("GET", list, versions(""));
    answer("POST", "/v1/appStoreVersions", R"({"errors":[{"detail":"exists"}]})", 409);
    answer("GET", list, versions(version("v5", "4.0", "WAITING_FOR_REVIEW")));
    const auto blocked = settle_publish_version(*client, "9", "4.1");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().kind, AscError::Kind::VersionBusy);
    EXPECT_EQ(blocked.error().text, "4.0");
}

}  // namespace
}  // namespace vorlaquin::console_apple
