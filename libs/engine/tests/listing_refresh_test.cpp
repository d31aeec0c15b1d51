#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "consoles_store_fixture.hpp"
#include "vorlaquin/engine/projects/listing_changes.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/projects/listing_refresh.hpp"
#include "vorlaquin/engine/runner.hpp"
#include "vorlaquin/storage/jobs.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kRefreshLookupPath = "/itunes-host/lookup";
constexpr std::string_view kRefreshPagePath = "/web/us/app/id555";

std::string refresh_lookup_answer(const std::string& name, const std::string& icon) {
    nlohmann::json app{{"wrapperType", "software"}, {"kind", "software"},
                       {"trackId", 555},           {"trackName", name},
                       {"sellerName", "Rival Inc"}, {"artworkUrl512", icon},
                       {"userRatingCount", 10}};
    return nlohmann::json{{"resultCount", 1}, {"results", {app}}}.dump();
}

std::string refresh_page(const std::string& title, const std::string& subtitle) {
    return "<html><h1>" + title + "</h1><p class=\"subtitle\">" + subtitle + "</p></html>";
}

class ListingRefreshTest : public testing::ConsolesStoreFixture {
  protected:
    // Field changes of the title and subtitle, so the test sees the change events being written.
    ListingRefreshHooks hooks() {
        ListingRefreshHooks h = default_listing_refresh_hooks();
        h.field_changes = [](const rules::Listing& before, const rules::Listing& after,
                             const std::optional<std::vector<rules::ListingField>>&) {
            std::vector<storage::ChangeFieldRow> out;
            if (before.subtitle != after.subtitle) {
                out.push_back({after.locale, rules::ListingField::subtitle, before.subtitle,
                               after.subtitle});
            }
            return out;
        };
        return h;
    }

    storage::ProjectRow rival() {
        return project_row(add_app(Store::apple, "555", storage::ProjectKind::competitor,
                                   std::nullopt));
    }

    std::vector<storage::ChangeEventRow> events(std::int64_t project) {
        return db([&](storage::Connection& conn) {
            return storage::list_change_events(conn, project);
        });
    }
};

TEST_F(ListingRefreshTest, ARivalsNewSubtitleIsStoredLoggedAndShownUnread) {
    const auto project = rival();
    store_.set_default("GET", std::string(kRefreshLookupPath),
                       testkit::fake_json(refresh_lookup_answer("Rival", "http://evil.test/i.png")));
    store_.enqueue("GET", std::string(kRefreshPagePath),
                   testkit::fake_text(200, refresh_page("Rival", "Old words"), "text/html"));
    store_.enqueue("GET", std::string(kRefreshPagePath),
                   testkit::fake_text(200, refresh_page("Rival", "New words"), "text/html"));
    store_.enqueue("GET", std::string(kRefreshPagePath),
                   testkit::fake_text(200, refresh_page("Rival", "New words"), "text/html"));
    const auto h = hooks();

    ASSERT_TRUE(refresh_project_listing(*engine_, project, h));  // first read: nothing logged
    EXPECT_TRUE(events(project.id).empty());
    ASSERT_TRUE(refresh_project_listing(*engine_, project, h));
    const auto stored = db([&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project.id);
    });
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].subtitle, "New words");
    ASSERT_EQ(events(project.id).size(), 1U);
    EXPECT_EQ(events(project.id)[0].kind, storage::ChangeKind::listing);
    auto changes = listing_changes_view(*engine_);
    ASSERT_TRUE(changes);
    ASSERT_EQ(changes->size(), 1U);
    EXPECT_EQ((*changes)[0].field, "subtitle");
    EXPECT_EQ((*changes)[0].to, "New words");
    EXPECT_FALSE((*changes)[0].read);

    // The same page again adds nothing.
    ASSERT_TRUE(refresh_project_listing(*engine_, project, h));
    EXPECT_EQ(events(project.id).size(), 1U);
    EXPECT_EQ(listing_changes_view(*engine_)->size(), 1U);

    // The lookup's icon link is off the allow-list: the column is cleared.
    const auto row = project_row(project.id);
    EXPECT_EQ(row.icon_url, std::nullopt);
    EXPECT_EQ(row.developer, "Rival Inc");
}

TEST_F(ListingRefreshTest, NoReadablePageAndNoListingStoresOneFromTheLookup) {
    const auto project = rival();
    store_.set_default("GET", std::string(kRefreshLookupPath),
                       testkit::fake_json(refresh_lookup_answer("Rival Pro", "https://is1.mzstatic.com/i.png")));
    store_.set_default("GET", std::string(kRefreshPagePath), testkit::fake_text(500, "down"));
    ASSERT_TRUE(refresh_project_listing(*engine_, project, hooks()));
    const auto stored = db([&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project.id);
    });
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].title, "Rival Pro");
    EXPECT_EQ(stored[0].locale, "en-US");
    EXPECT_EQ(stored[0].source, storage::ListingSource::public_page);
    EXPECT_EQ(project_row(project.id).icon_url, "https://is1.mzstatic.com/i.png");

    // With a listing stored, a second failed read writes nothing.
    ASSERT_TRUE(refresh_project_listing(*engine_, project, hooks()));
    EXPECT_EQ(db([&](storage::Connection& conn) {
                  return storage::read_project_listings(conn, project.id);
              }).size(),
              1U);
}

TEST_F(ListingRefreshTest, TheJobOfABrainstormReportsBothStepsAndAnnouncesTheProject) {
    const auto project = add_app(Store::apple, std::nullopt, storage::ProjectKind::brainstorm);
    ASSERT_TRUE(enqueue_job(*engine_, JobTask{tasks::RefreshListing{project}}));
    auto claimed = claim_next_job(*engine_);
    ASSERT_TRUE(claimed && *claimed);
    const JobContext ctx(*engine_, (*claimed)->row.id, (*claimed)->token, project);
    auto events = engine_->subscribe();
    ASSERT_TRUE(run_refresh_listing(ctx, project));
    const auto row = db([&](storage::Connection& conn) {
        return storage::read_job(conn, (*claimed)->row.id);
    });
    EXPECT_EQ(row.done_units, 1U);
    EXPECT_EQ(row.total_units, 1U);
    bool announced = false;
    for (auto got = events.try_recv(); std::holds_alternative<EngineEvent>(got.value);
         got = events.try_recv()) {
        if (const auto* changed = std::get_if<StateChanged>(&std::get<EngineEvent>(got.value))) {
            announced = announced || changed->project_ids == std::vector<std::int64_t>{project};
        }
    }
    EXPECT_TRUE(announced);
    EXPECT_EQ(store_.request_count(), 0U);
}

}  // namespace
}  // namespace vorlaquin::engine
