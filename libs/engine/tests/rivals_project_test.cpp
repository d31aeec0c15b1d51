#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

AppSummary rivals_app(const std::string& id, std::optional<std::string> developer = std::nullopt) {
    AppSummary a;
    a.id = id;
    a.name = "App " + id;
    a.developer = std::move(developer);
    return a;
}

// One summary in its stored form.
std::string rivals_stored(const AppSummary& app) {
    const std::string list = storage::app_summaries_to_json({app});
    return list.substr(1, list.size() - 2);
}

class ProjectRivalsTest : public testing::EngineFixture {
  protected:
    // A project in "us" (main) and "gb" with the developer "Acme" and one term per phrase and market.
    storage::ProjectRow make_project(std::optional<std::string> developer = "Acme") {
        return db([&](storage::Connection& conn) -> storage::StorageResult<storage::ProjectRow> {
            auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine, "Mine",
                                                "us");
            row.store_app_id = "mine";
            row.developer = std::move(developer);
            auto project = VQ_TRY(storage::insert_project(conn, row, clock_->now()));
            VQ_TRY(storage::replace_project_markets(conn, project.id, {"us", "gb"}));
            for (const char* phrase : {"alpha", "beta", "gamma"}) {
                const auto keyword =
                    VQ_TRY(storage::insert_keyword(conn, project.id, phrase,
                                                   storage::KeywordSource::manual,
                                                   storage::Section::idea, clock_->now()))
                        .id;
                for (const char* market : {"us", "gb"}) {
                    VQ_TRY(storage::upsert_term(conn, keyword, market, phrase,
                                                storage::TermSource::manual, clock_->now()));
                }
            }
            return project;
        });
    }

    void store_page(const std::string& country, const std::string& phrase,
                    const std::vector<AppSummary>& top) {
        std::vector<std::string> ids;
        for (const auto& a : top) ids.push_back(a.id);
        db([&](storage::Connection& conn) -> storage::Status {
            storage::SnapshotWrite page;
            page.country = country;
            page.phrase = phrase;
            page.day = *parse_day("2026-12-01");
            page.result_ids = &ids;
            page.top = &top;
            page.checked_at = clock_->now();
            VQ_TRY(storage::save_serp_snapshot(conn, page, std::nullopt, false));
            return {};
        });
    }

    void add_audit_competitor(std::int64_t project, const std::string& id, const std::string& app) {
        db([&](storage::Connection& conn) -> storage::Status {
            VQ_TRY(storage::execute(
                conn,
                "INSERT INTO audit_manual_competitors (project_id, app_id, app, added_at) "
                "VALUES (?1, ?2, ?3, ?4)",
                project, id, app, static_cast<std::int64_t>(id.size())));
            return {};
        });
    }

    static std::vector<std::string> ids_of(const ProjectRivals& r) {
        std::vector<std::string> out;
        for (const auto& a : r.rivals) out.push_back(a.id);
        return out;
    }
};

TEST_F(ProjectRivalsTest, NothingStoredGivesNothingInTheAskedMarket) {
    const auto project = make_project();
    const auto got = project_rivals(*engine_, project, "gb");
    EXPECT_TRUE(got.rivals.empty());
    EXPECT_EQ(got.country, "gb");
}

TEST_F(ProjectRivalsTest, FallsBackToTheMainMarketAndExcludesOwnAppsAndDeveloper) {
    const auto project = make_project("  ACME ");
    const std::vector<AppSummary> page{rivals_app("mine"), rivals_app("r1", "Other"),
                                       rivals_app("own2", " acme"), rivals_app("r2")};
    store_page("us", "alpha", page);
    store_page("us", "beta", page);

    const auto got = project_rivals(*engine_, project, "gb");
    EXPECT_EQ(got.country, "us");
    EXPECT_EQ(ids_of(got), (std::vector<std::string>{"r1", "r2"}));

    const auto main = project_rivals(*engine_, project, "us");
    EXPECT_EQ(main.country, "us");
    EXPECT_EQ(ids_of(main), (std::vector<std::string>{"r1", "r2"}));
}

TEST_F(ProjectRivalsTest, AtMostTenFromResultsThenAuditCompetitorsOnceEach) {
    const auto project = make_project(std::nullopt);
    std::vector<AppSummary> page;
    for (int i = 0; i < 12; ++i) page.push_back(rivals_app("t" + std::to_string(10 + i)));
    store_page("gb", "alpha", page);
    store_page("gb", "beta", page);

    AppSummary listed = rivals_app("t10");
    AppSummary extra = rivals_app("extra");
    extra.icon_url = "http://evil.test/i.png";
    extra.store_url = "https://apps.apple.com/app/id9";
    add_audit_competitor(project.id, "t10", rivals_stored(listed));
    add_audit_competitor(project.id, "extra", rivals_stored(extra));
    add_audit_competitor(project.id, "mine", R"({"store":"apple","id":"mine","name":"M","rating_count":0})");
    testkit::LogCapture logs;
    add_audit_competitor(project.id, "broken", R"({"store":"apple","id":"broken"})");

    const auto got = project_rivals(*engine_, project, "gb");
    EXPECT_EQ(got.country, "gb");
    const auto ids = ids_of(got);
    ASSERT_EQ(ids.size(), 11U);
    EXPECT_EQ(ids.front(), "t10");
    EXPECT_EQ(ids.back(), "extra");
    EXPECT_FALSE(got.rivals.back().icon_url);
    EXPECT_EQ(got.rivals.back().store_url, "https://apps.apple.com/app/id9");
    EXPECT_EQ(logs.with_message("audit skipped an unreadable manual competitor").size(), 1U);
}

TEST(RivalCandidate, ExcludesTheOwnAppAndTheOwnDeveloperOnly) {
    storage::ProjectRow project;
    project.developer = " Acme Inc ";
    EXPECT_FALSE(is_rival_candidate("1", project, rivals_app("1")));
    EXPECT_FALSE(is_rival_candidate("1", project, rivals_app("2", "acme inc")));
    EXPECT_TRUE(is_rival_candidate("1", project, rivals_app("2", "Acme")));
    EXPECT_TRUE(is_rival_candidate("1", project, rivals_app("2")));
    project.developer = "   ";
    EXPECT_TRUE(is_rival_candidate("1", project, rivals_app("2", "   ")));
    project.developer.reset();
    EXPECT_TRUE(is_rival_candidate("", project, rivals_app("2", "Acme")));
}

}  // namespace
}  // namespace vorlaquin::engine
