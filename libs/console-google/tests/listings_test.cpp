#include "vorlaquin/console-google/listings.hpp"

#include <gtest/gtest.h>

#include "play_fake.hpp"

namespace vorlaquin::console_google {
namespace {

using K = PlayError::Kind;
using rules::Listing;
using rules::ListingField;
using testing::api;
using testing::PlayFake;
using testkit::fake_json;
using Json = nlohmann::json;

const std::string kEdit = api("applications/com.a.b/edits/e1");

// A fake with an open-able edit whose listings read gives `listings`.
struct PublishFake : PlayFake {
    explicit PublishFake(const std::string& listings) {
        server.enqueue("POST", api("applications/com.a.b/edits"), fake_json(R"({"id":"e1"})"));
        server.enqueue("GET", kEdit + "/listings", fake_json(listings));
        server.set_default("DELETE", kEdit, fake_json("{}"));
        server.set_default("POST", kEdit + ":validate", fake_json("{}"));
        server.set_default("POST", kEdit + ":commit", fake_json("{}"));
    }
};

const char* kTwoLanguages =
    R"({"listings":[{"language":"en-US","title":"Old","shortDescription":"S","fullDescription":"F"},)"
    R"({"language":"de-DE","title":"Alt","shortDescription":"K","fullDescription":"L","video":"v"}]})";

Listing listing(std::string locale, std::optional<std::string> title,
                std::optional<std::string> short_description = std::nullopt,
                std::optional<std::string> description = std::nullopt) {
    Listing l;
    l.locale = std::move(locale);
    l.title = std::move(title);
    l.short_description = std::move(short_description);
    l.description = std::move(description);
    return l;
}

TEST(PublishPlayListings, PatchesOnlyTheChangedTitleThenValidatesAndCommits) {
    PublishFake fake(kTwoLanguages);
    fake.server.enqueue("PATCH", kEdit + "/listings/en-US",
                        fake_json(R"({"language":"en-US","title":"New"})"));
    auto out = publish_play_listings(*fake.client, "com.a.b",
                                     {listing("en-US", "New", "S"), listing("de-de", "Alt")},
                                     std::nullopt, false);
    ASSERT_TRUE(out) << display_play_error(out.error());
    EXPECT_EQ(fake.api_calls(),
              (std::vector<std::string>{
                  "POST applications/com.a.b/edits", "GET applications/com.a.b/edits/e1/listings",
                  "PATCH applications/com.a.b/edits/e1/listings/en-US",
                  "POST applications/com.a.b/edits/e1:validate",
                  "POST applications/com.a.b/edits/e1:commit?changesNotSentForReview=true"}));
    EXPECT_EQ(fake.server.requests_to(kEdit + "/listings/en-US").at(0).body, R"({"title":"New"})");
    ASSERT_EQ(out->locales.size(), 2u);
    EXPECT_EQ(out->locales[0].action, LocaleAction::updated);
    EXPECT_EQ(out->locales[0].fields,
              (std::vector<FieldChange>{{ListingField::title, "Old", "New"}}));
    EXPECT_EQ(out->locales[1].locale, "de-de");
    EXPECT_EQ(out->locales[1].action, LocaleAction::unchanged);
    EXPECT_TRUE(out->committed);
    EXPECT_FALSE(out->sent_for_review);
}

TEST(PublishPlayListings, ARefusedWriteRollsTheWholeEditBack) {
    PublishFake fake(kTwoLanguages);
    fake.server.enqueue("PATCH", kEdit + "/listings/en-US", fake_json(R"({"language":"en-US"})"));
    fake.server.enqueue("PATCH", kEdit + "/listings/de-DE",
                        fake_json(R"({"error":{"message":"Title too similar"}})", 400));
    auto out = publish_play_listings(*fake.client, "com.a.b",
                                     {listing("en-US", "New"), listing("de-DE", "Neu")},
                                     std::nullopt, false);
    ASSERT_FALSE(out);
    EXPECT_EQ(display_play_error(out.error()),
              "edit failed (rolled back): Google Play API error 400: Title too similar");
    EXPECT_EQ(fake.api_calls().back(), "DELETE applications/com.a.b/edits/e1");
    EXPECT_TRUE(fake.server.requests_to(kEdit + ":commit").empty());

    PublishFake broken(kTwoLanguages);
    broken.server.set_default("DELETE", kEdit, fake_json("{}", 500));
    broken.server.enqueue("PATCH", kEdit + "/listings/en-US", fake_json("[]"));
    auto failed = publish_play_listings(*broken.client, "com.a.b", {listing("en-US", "New")},
                                        std::nullopt, false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(display_play_error(failed.error()),
              "edit failed (rollback failed): unexpected Google Play response: invalid type: "
              "sequence, expected struct PlayListing");
}

TEST(PublishPlayListings, NothingChangedDeletesInsteadOfCommitting) {
    PublishFake fake(kTwoLanguages);
    fake.server.enqueue("GET", kEdit + "/details", fake_json(R"({"defaultLanguage":"en-US"})"));
    auto out =
        publish_play_listings(*fake.client, " com.a.b ", {listing("en-US", "Old", "S", "F")},
                              AppDetails{"en-US", std::nullopt, std::nullopt, std::nullopt}, true);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->committed);
    EXPECT_FALSE(out->sent_for_review);
    EXPECT_EQ(fake.api_calls().back(), "DELETE applications/com.a.b/edits/e1");
    EXPECT_TRUE(fake.server.requests_to(kEdit + ":validate").empty());
}

TEST(PublishPlayListings, AutomaticReviewCommitsAgainWithoutTheQuery) {
    PublishFake fake(kTwoLanguages);
    fake.server.enqueue("PATCH", kEdit + "/listings/en-US", fake_json(R"({"language":"en-US"})"));
    fake.server.enqueue(
        "POST", kEdit + ":commit",
        fake_json(R"({"error":{"message":"Changes are sent for review automatically"}})", 400));
    auto out = publish_play_listings(*fake.client, "com.a.b", {listing("en-US", "New")},
                                     std::nullopt, false);
    ASSERT_TRUE(out) << display_play_error(out.error());
    EXPECT_TRUE(out->committed);
    EXPECT_TRUE(out->sent_for_review);
    auto commits = fake.server.requests_to(kEdit + ":commit");
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[1].query(), "");
}

TEST(PublishPlayListings, InputProblemsStopBeforeAnyRequest) {
    Listing with_subtitle = listing("en-US", std::string(30, 'x'));
    with_subtitle.subtitle = "";
    const struct {
        std::vector<Listing> listings;
        std::string want;
    } cases[] = {
        {{listing(" en-US", "a"), listing("en-us", "b")},
         "invalid input: duplicate language 'en-us'"},
        {{listing("en_US", "a")}, "invalid input: invalid language code 'en_US'"},
        {{listing("de-DE", "\xc3\xa4" + std::string(30, 'a'))},
         "invalid input: de-DE: Title is 31 characters (limit 30)"},
        {{listing("de-DE", "a", std::string(81, 'b'))},
         "invalid input: de-DE: ShortDescription is 81 characters (limit 80)"},
    };
    for (const auto& c : cases) {
        PlayFake fake;
        auto out = publish_play_listings(*fake.client, "com.a.b", c.listings, std::nullopt, false);
        ASSERT_FALSE(out);
        EXPECT_EQ(display_play_error(out.error()), c.want);
        EXPECT_EQ(fake.server.request_count(), 0u);
    }
    PublishFake fake(R"({})");
    fake.server.enqueue("PUT", kEdit + "/listings/en-US", fake_json(R"({"language":"en-US"})"));
    with_subtitle.short_description = "s";
    with_subtitle.description = "d";
    auto out = publish_play_listings(*fake.client, "com.a.b", {with_subtitle}, std::nullopt, false);
    ASSERT_TRUE(out) << display_play_error(out.error());
    EXPECT_EQ(out->warnings,
              (std::vector<std::string>{"en-US: subtitle is an App Store field and was ignored"}));
}

TEST(PublishPlayListings, NewLanguagesTakeTheDefaultDescriptionReadOnce) {
    PublishFake fake(kTwoLanguages);
    fake.server.enqueue("GET", kEdit + "/details", fake_json(R"({"defaultLanguage":"de-DE"})"));
    fake.server.set_default("PUT", kEdit + "/listings/fr-FR", fake_json(R"({"language":"fr-FR"})"));
    fake.server.set_default("PUT", kEdit + "/listings/it-IT", fake_json(R"({"language":"it-IT"})"));
    fake.server.enqueue("PATCH", kEdit + "/listings/de-DE", fake_json(R"({"language":"de-DE"})"));
    auto out = publish_play_listings(*fake.client, "com.a.b",
                                     {listing("de-DE", std::nullopt, std::nullopt, "Neu"),
                                      listing("fr-FR", "T", "S"), listing("it-IT", "T", "S")},
                                     std::nullopt, false);
    ASSERT_TRUE(out) << display_play_error(out.error());
    EXPECT_EQ(fake.server.requests_to(kEdit + "/details").size(), 1u);
    // Play's description as it was before this call, without a video.
    EXPECT_EQ(
        Json::parse(fake.server.requests_to(kEdit + "/listings/fr-FR").at(0).body),
        Json::parse(
            R"({"language":"fr-FR","title":"T","shortDescription":"S","fullDescription":"L"})"));
    EXPECT_EQ(out->locales[1].action, LocaleAction::created);
    EXPECT_EQ(out->locales[1].fields.back(),
              (FieldChange{ListingField::description, std::nullopt, "L"}));

    PublishFake blank(R"({"listings":[{"language":"en-US","fullDescription":"  "}]})");
    blank.server.enqueue("GET", kEdit + "/details", fake_json(R"({"defaultLanguage":"en-US"})"));
    auto failed = publish_play_listings(*blank.client, "com.a.b", {listing("fr-FR", "T", "S")},
                                        std::nullopt, false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(display_play_error(failed.error()),
              "edit failed (rolled back): invalid input: fr-FR: a new language needs title, short "
              "description and full description");
}

TEST(PublishPlayListings, ChangedDetailsArePatched) {
    PublishFake fake(kTwoLanguages);
    fake.server.enqueue("GET", kEdit + "/details",
                        fake_json(R"({"defaultLanguage":"en-US","contactEmail":"a@x.test"})"));
    fake.server.enqueue("PATCH", kEdit + "/details", fake_json(R"({"contactEmail":"b@x.test"})"));
    auto out =
        publish_play_listings(*fake.client, "com.a.b", {},
                              AppDetails{"en-US", std::nullopt, "b@x.test", std::nullopt}, true);
    ASSERT_TRUE(out) << display_play_error(out.error());
    EXPECT_EQ(fake.server.requests_to(kEdit + "/details").back().body,
              R"({"contactEmail":"b@x.test"})");
    EXPECT_EQ(out->details, (std::vector<DetailChange>{{"contactEmail", "b@x.test", "a@x.test"}}));
    EXPECT_TRUE(out->committed);
    EXPECT_EQ(fake.server.requests_to(kEdit + ":commit").at(0).query(),
              "changesNotSentForReview=false");
}

TEST(ReadPlayListing, SummarisesAndAlwaysDeletesTheEdit) {
    PublishFake fake(kTwoLanguages);
    fake.server.enqueue("GET", kEdit + "/details", fake_json(R"({"defaultLanguage":"de-DE"})"));
    auto summary = check_play_access(*fake.client, "com.a.b");
    ASSERT_TRUE(summary) << display_play_error(summary.error());
    EXPECT_EQ(summary->package, "com.a.b");
    EXPECT_EQ(summary->languages, (std::vector<std::string>{"en-US", "de-DE"}));
    EXPECT_EQ(summary->default_language, "de-DE");
    EXPECT_EQ(summary->title, "Alt");
    EXPECT_EQ(fake.api_calls().back(), "DELETE applications/com.a.b/edits/e1");

    PublishFake failing(kTwoLanguages);
    failing.server.enqueue("GET", kEdit + "/details", fake_json("{}", 500));
    EXPECT_EQ(read_play_listing(*failing.client, "com.a.b").error(),
              PlayError::api(500, "HTTP 500"));
    EXPECT_EQ(failing.api_calls().back(), "DELETE applications/com.a.b/edits/e1");
    EXPECT_TRUE(failing.server.requests_to(kEdit + "/listings").empty());
}

TEST(PlayListingToListing, CopiesThePlayFields) {
    auto l = play_listing_to_listing(PlayListing{"en-US", "T", "S", "F", "v"});
    EXPECT_EQ(l.locale, "en-US");
    EXPECT_EQ(l.title, "T");
    EXPECT_EQ(l.short_description, "S");
    EXPECT_EQ(l.description, "F");
    EXPECT_FALSE(l.subtitle || l.keywords || l.promotional_text);
}

}  // namespace
}  // namespace vorlaquin::console_google
