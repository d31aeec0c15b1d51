// What a publish leaves behind: which locales count as published, how failures read, the stored
// listings with their change-log entry, the taken names and the last publish.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/publish/outcome.hpp"
#include "vorlaquin/engine/wire/value.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

PublishLocaleResult outcome_of(std::string locale, std::optional<std::string> error = std::nullopt) {
    PublishLocaleResult result;
    result.locale = std::move(locale);
    result.error = std::move(error);
    if (result.error) result.action = PublishAction::failed;
    return result;
}

TEST(PublishOutcomeRules, PublishedLocalesAndFailureTexts) {
    const std::vector<rules::Listing> listings{{"en-us", "A"}, {"DE-de", "B"}, {"fr-FR", "C"}};
    const std::vector<PublishLocaleResult> results{
        outcome_of("en-US"), outcome_of("de-DE", "HTTP 500"), outcome_of("fr-FR", "boom"),
        outcome_of("FR-fr")};
    const auto published = published_listings(listings, results);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].locale, "en-us");
    EXPECT_EQ(published[1].locale, "fr-FR");
    EXPECT_TRUE(published_listings(listings, {}).empty());
    EXPECT_EQ(failed_locale_texts(results),
              (std::vector<std::string>{"de-DE: HTTP 500", "fr-FR: boom"}));

    PublishLocaleResult full = outcome_of("en-US");
    full.action = PublishAction::updated;
    full.fields = {{ListingField::title, std::nullopt, "A"}};
    full.notes = {"Marketing URL updated"};
    full.name_taken = "A";
    EXPECT_EQ(publish_locale_results_json({full}), nlohmann::json::parse(R"([{"locale":"en-US",
        "action":"updated","fields":[{"field":"title","before":null,"after":"A"}],
        "notes":["Marketing URL updated"],"error":null,"name_taken":"A"}])"));

    EXPECT_EQ(taken_names_warning({}), std::nullopt);
    const NameRename en{"en-US", "Foo"};
    const NameRename de{"de-DE", "Fuu"};
    EXPECT_EQ(taken_names_warning({en}),
              "Name taken in 1 language (en-US \u201cFoo\u201d): the rest was uploaded; pick a "
              "name in Rurorad Edodev and upload it");
    EXPECT_EQ(taken_names_warning({en, de}),
              "Name taken in 2 languages (en-US \u201cFoo\u201d, de-DE \u201cFuu\u201d): the rest "
              "was uploaded; pick a name in Rurorad Edodev and upload it");
}

class PublishRecordingTest : public testing::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        project_ = add_project("Notes", "123");
    }
    std::optional<storage::StoredListing> row(const std::string& locale) {
        return db([&](storage::Connection& conn) {
            return storage::read_listing(conn, project_, locale);
        });
    }
    std::int64_t project_ = 0;
};

TEST_F(PublishRecordingTest, PublishedTextsGoOverTheStoredRowsAsOneLogEntry) {
    db([&](storage::Connection& conn) {
        return storage::upsert_listing(
            conn, project_, {"en-US", "Old", "Sub", "kw", "short", "Long", "Promo"},
            storage::ListingSource::public_page, clock_->now());
    });
    rules::Listing en{"en-US", "New", "", "notes"};
    rules::Listing de{"de-DE", "Neu"};
    ASSERT_TRUE(write_published_listings(*engine_, project_, {en, de}, "2.1"));

    const auto english = row("en-US");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->title, "New");
    EXPECT_EQ(english->subtitle, "");
    EXPECT_EQ(english->keywords, "notes");
    EXPECT_EQ(english->description, "Long");
    EXPECT_EQ(english->promotional_text, "Promo");
    EXPECT_EQ(english->source, storage::ListingSource::console);
    EXPECT_EQ(row("de-DE")->title, "Neu");
    const auto events = db([&](storage::Connection& conn) {
        return storage::list_change_events(conn, project_);
    });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, storage::ChangeKind::publish);
    EXPECT_EQ(events[0].version, "2.1");

    // The same texts again: no new entry.
    ASSERT_TRUE(write_published_listings(*engine_, project_, {en, de}, std::nullopt));
    EXPECT_EQ(db([&](storage::Connection& conn) {
                  return storage::list_change_events(conn, project_);
              }).size(),
              1u);
}

TEST_F(PublishRecordingTest, TakenNamesAndTheLastPublishReplaceWhatWasThere) {
    ASSERT_TRUE(change_optimizer_doc(*engine_, project_, [](OptimizerDoc& doc) -> ApiStatus {
        doc.state.renames = {NameRename{"fr-FR", "Old"}};
        doc.state.last_published_version = "1.0";
        return {};
    }));
    const JobContext ctx(*engine_, std::nullopt, std::stop_token{}, project_);
    ASSERT_TRUE(record_taken_names(*engine_, ctx, project_, {}));
    EXPECT_TRUE(load_optimizer_doc(*engine_, project_)->state.renames.empty());
    EXPECT_EQ(job_warning(ctx), std::nullopt);

    const UtcTime at = clock_->now() + std::chrono::milliseconds(1500);
    ASSERT_TRUE(record_last_publish(*engine_, project_, at, std::nullopt, {{"package", "com.x"}}));
    const OptimizerDoc doc = *load_optimizer_doc(*engine_, project_);
    EXPECT_EQ(doc.state.last_published_version, std::nullopt);
    EXPECT_EQ(doc.state.last_published_at, format_rfc3339_seconds(at));
    EXPECT_EQ(doc.state.last_published_at->back(), 'Z');
    EXPECT_EQ(wire::to_ordered_json(*doc.last_publish), nlohmann::ordered_json({{"package", "com.x"}}));
}

}  // namespace
}  // namespace vorlaquin::engine
