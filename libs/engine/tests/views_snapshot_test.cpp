#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/views/snapshot.hpp"
#include "vorlaquin/rules/app_pairs.hpp"
#include "vorlaquin/storage/optimizer_state.hpp"
#include "vorlaquin/storage/project_pairs.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

using SnapshotKind = storage::ProjectKind;

class SnapshotViewTest : public testing::CommandsFixture {
  protected:
    std::int64_t snap_project(Store store, SnapshotKind kind, const std::string& name,
                              std::optional<std::string> developer,
                              std::optional<std::string> app_id = std::nullopt) {
        if (!app_id) app_id = "app" + std::to_string(++snap_apps_);
        const auto id = add_project_of(kind, store, std::move(app_id), name, {"us", "gb"});
        db([&](storage::Connection& conn) -> storage::Status {
            return storage::execute(conn, "UPDATE projects SET developer = ?1 WHERE id = ?2",
                                    developer, id)
                .map([](auto) {});
        });
        return id;
    }
    int snap_apps_ = 0;
    Snapshot snapshot() {
        auto got = snapshot_view(*engine_);
        EXPECT_TRUE(got.has_value()) << got.error().message;
        return got ? std::move(*got) : Snapshot{};
    }
    const ProjectSummary& card(const Snapshot& s, std::int64_t id) {
        for (const auto& p : s.projects) {
            if (p.id == std::to_string(id)) return p;
        }
        static const ProjectSummary kMissing;
        ADD_FAILURE() << "no card for " << id;
        return kMissing;
    }
    // A stored search of the keyword's phrase in `country` whose results put `app` at `position`.
    void snap_search(std::int64_t keyword, const std::string& country, const std::string& app,
                     std::size_t position) {
        db([&](storage::Connection& conn) -> storage::Status {
            const auto kw = VQ_TRY(storage::read_keyword(conn, keyword));
            std::vector<std::string> ids;
            for (std::size_t i = 1; i <= 12; ++i) {
                ids.push_back(i == position ? app : "other" + std::to_string(i));
            }
            return storage::upsert_snapshot(conn, Store::apple, country, kw.label,
                                            utc_day(clock_->now()), ids, {}, std::nullopt,
                                            std::nullopt, clock_->now());
        });
    }
    // A keyword tracked in both of the project's markets.
    std::int64_t snap_keyword(std::int64_t project, const std::string& label) {
        const auto id = add_keyword(project, label);
        db([&](storage::Connection& conn) -> storage::Status {
            for (const char* country : {"us", "gb"}) {
                VQ_TRY(storage::upsert_term(conn, id, country, label, storage::TermSource::verbatim,
                                            clock_->now()));
            }
            return {};
        });
        return id;
    }
    std::int64_t snap_job(const std::string& kind, std::optional<std::int64_t> project,
                          storage::JobState state) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            storage::NewJob job;
            job.kind = kind;
            job.project_id = project;
            const auto id = VQ_TRY(storage::insert_job(conn, job, clock_->now())).id;
            if (state != storage::JobState::queued) {
                VQ_TRY(storage::start_job(conn, id, clock_->now()));
                if (state != storage::JobState::running) {
                    VQ_TRY(storage::finish_job(conn, id, state, std::nullopt, clock_->now()));
                }
            }
            return id;
        });
    }
};

// ---- name matching

TEST(SnapshotPairWords, NamesSplitIntoLowerCaseWordsAndCutAtTheFirstSeparator) {
    EXPECT_EQ(rules::name_words("Ärger-Frei: Notes 2GO"),
              (std::vector<std::string>{"ärger", "frei", "notes", "2go"}));
    EXPECT_EQ(rules::short_name_words("Notes Pro: Write Fast"),
              (std::vector<std::string>{"notes", "pro"}));
    EXPECT_EQ(rules::short_name_words("Notes \u2013 Write | Fast"), (std::vector<std::string>{"notes"}));
    EXPECT_TRUE(rules::short_name_words(": Notes").empty());
    EXPECT_EQ(rules::developer_key("ACME LLC"), "acme");
    EXPECT_EQ(rules::developer_key("Inc."), std::nullopt);
    EXPECT_EQ(rules::developer_key(std::nullopt), std::nullopt);

    struct Case {
        std::string_view apple, google;
        int level;
    };
    const Case cases[] = {
        {"Acme Notes: Daily Journal", "Acme Notes - Daily Journal", 3},
        {"Notes Pro", "Notes Pro: Write Fast", 2},
        {"Go: Run", "Go Run Club", 0},
        {"Journal Plus", "Journal: Diary", 1},
        {"", "Notes", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules::pair_match_level(c.apple, c.google), c.level) << c.apple << " / " << c.google;
    }
}

// ---- pairs

TEST_F(SnapshotViewTest, SameAppInBothStoresIsSuggestedButRivalsOfOtherDevelopersAreNot) {
    const auto acme_a = snap_project(Store::apple, SnapshotKind::mine, "Acme Notes: Daily Journal",
                                     "Acme Inc");
    const auto acme_g = snap_project(Store::google, SnapshotKind::mine, "Acme Notes - Daily Journal",
                                     "ACME LLC");
    const auto rival_a =
        snap_project(Store::apple, SnapshotKind::competitor, "Notes Pro", "Writer Labs");
    const auto rival_g =
        snap_project(Store::google, SnapshotKind::competitor, "Notes Pro: Write Fast", "Other Co");
    const auto idea = add_idea(Store::google);

    const auto s = snapshot();
    EXPECT_EQ(card(s, acme_a).pair_suggestion, std::to_string(acme_g));
    EXPECT_EQ(card(s, acme_g).pair_suggestion, std::to_string(acme_a));
    EXPECT_EQ(card(s, rival_a).pair_suggestion, std::nullopt);
    EXPECT_EQ(card(s, rival_g).pair_suggestion, std::nullopt);
    EXPECT_EQ(card(s, idea).pair_suggestion, std::nullopt);

    // The same rivals by one developer are the same app.
    db([&](storage::Connection& conn) -> storage::Status {
        return storage::execute(conn, "UPDATE projects SET developer = 'Writer Labs GmbH' WHERE id = ?1",
                                rival_g)
            .map([](auto) {});
    });
    EXPECT_EQ(card(snapshot(), rival_a).pair_suggestion, std::to_string(rival_g));
}

TEST_F(SnapshotViewTest, DeclinedAndConfirmedPairsAreNeverSuggested) {
    const auto a = snap_project(Store::apple, SnapshotKind::mine, "Notes Pro", "One");
    const auto g = snap_project(Store::google, SnapshotKind::mine, "Notes Pro: Write Fast", "Two");
    db([&](storage::Connection& conn) {
        return storage::dismiss_project_pair(conn, a, g, clock_->now());
    });
    auto s = snapshot();
    EXPECT_EQ(card(s, a).pair_suggestion, std::nullopt);
    EXPECT_EQ(card(s, g).pair_suggestion, std::nullopt);

    // A second App Store twin may still be offered the Google Play project.
    const auto a2 = snap_project(Store::apple, SnapshotKind::mine, "Notes Pro", "Three");
    s = snapshot();
    EXPECT_EQ(card(s, a2).pair_suggestion, std::to_string(g));

    db([&](storage::Connection& conn) { return storage::link_projects(conn, a2, g, clock_->now()); });
    s = snapshot();
    EXPECT_EQ(card(s, a2).paired_with, std::to_string(g));
    EXPECT_EQ(card(s, g).paired_with, std::to_string(a2));
    EXPECT_EQ(card(s, a2).pair_suggestion, std::nullopt);
    EXPECT_EQ(card(s, a).pair_suggestion, std::nullopt);
}

// ---- summaries

TEST_F(SnapshotViewTest, TopTenCountsPositionTenInTheMainMarketOnly) {
    const auto p = snap_project(Store::apple, SnapshotKind::mine, "Notes", std::nullopt, "me");
    const auto tenth = snap_keyword(p, "ten");
    const auto eleventh = snap_keyword(p, "eleven");
    const auto abroad = snap_keyword(p, "abroad");
    const auto hidden = snap_keyword(p, "hidden");
    snap_search(tenth, "us", "me", 10);
    snap_search(eleventh, "us", "me", 11);
    snap_search(abroad, "gb", "me", 1);
    snap_search(hidden, "us", "me", 1);
    db([&](storage::Connection& conn) {
        return storage::set_keyword_hidden(conn, hidden, true, clock_->now());
    });

    const auto s = snapshot();
    const auto& c = card(s, p);
    EXPECT_EQ(c.keyword_count, 3u);
    EXPECT_EQ(c.top10_count, 1u);
    // Three visible keywords in two markets: six tracked pairs, three of them searched.
    EXPECT_EQ(c.checked_phrases, 3u);
    EXPECT_EQ(c.unchecked_phrases, 3u);
    EXPECT_EQ(c.markets, (std::vector<std::string>{"us", "gb"}));
    EXPECT_EQ(c.audit_step, OptimizerStep::idle);
}

TEST_F(SnapshotViewTest, OptimizerStepIsReadAsANameOrASingleKeyObject) {
    const auto p = snap_project(Store::apple, SnapshotKind::mine, "Notes", std::nullopt);
    const std::pair<std::string, OptimizerStep> cases[] = {
        {R"({"state":{"step":{"chosen":{"option":2}}}})", OptimizerStep::chosen},
        {R"({"state":{"step":"localizing"}})", OptimizerStep::localizing},
        {R"({"state":{}})", OptimizerStep::idle},
        {R"({"state":{"step":"nonsense"}})", OptimizerStep::idle},
    };
    for (const auto& [doc, step] : cases) {
        db([&](storage::Connection& conn) -> storage::Status {
            VQ_TRY(storage::delete_optimizer_state(conn, p));
            VQ_TRY(storage::save_optimizer_state(conn, p, nlohmann::json::parse(doc),
                                                 clock_->now()));
            return {};
        });
        EXPECT_EQ(card(snapshot(), p).audit_step, step) << doc;
    }
}

TEST_F(SnapshotViewTest, ReviewJobsDoNotMakeAProjectBusyAndTenFinishedJobsAreListed) {
    const auto quiet = snap_project(Store::apple, SnapshotKind::mine, "Quiet", std::nullopt);
    const auto working = snap_project(Store::apple, SnapshotKind::mine, "Working", std::nullopt);
    snap_job("reviews", quiet, storage::JobState::queued);
    for (int i = 0; i < 15; ++i) snap_job("check", working, storage::JobState::done);
    const auto running = snap_job("check", working, storage::JobState::running);

    const auto s = snapshot();
    EXPECT_FALSE(card(s, quiet).busy);
    EXPECT_TRUE(card(s, working).busy);
    // Two active jobs, then the ten newest of the fifteen finished ones.
    ASSERT_EQ(s.jobs.size(), 12u);
    EXPECT_EQ(s.jobs[0].id, running);
    EXPECT_EQ(s.jobs[2].status, JobStatus::done);
    EXPECT_GT(s.jobs[2].id, s.jobs[3].id);
}

TEST_F(SnapshotViewTest, EmptyDatabaseGivesEmptyListsAndTheSettings) {
    const auto s = snapshot();
    EXPECT_TRUE(s.projects.empty());
    EXPECT_TRUE(s.folders.empty());
    EXPECT_TRUE(s.jobs.empty());
}

TEST_F(SnapshotViewTest, ActiveJobsComeRunningFirstThenManualThenTheRest) {
    const auto p = snap_project(Store::apple, SnapshotKind::mine, "Busy", std::nullopt);
    const auto automatic = snap_job("check", p, storage::JobState::queued);
    const auto manual = db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
        storage::NewJob job;
        job.kind = "reviews";
        job.project_id = p;
        job.manual = true;
        return VQ_TRY(storage::insert_job(conn, job, clock_->now())).id;
    });
    for (int i = 0; i < 15; ++i) snap_job("check", p, storage::JobState::done);
    const auto stopped = snap_job("check", p, storage::JobState::cancelled);
    const auto running = snap_job("check", p, storage::JobState::running);

    const auto s = snapshot();
    ASSERT_EQ(s.jobs.size(), 13u) << "three active jobs, then ten finished ones";
    EXPECT_EQ(s.jobs[0].id, running);
    EXPECT_EQ(s.jobs[1].id, manual);
    EXPECT_EQ(s.jobs[2].id, automatic);
    EXPECT_EQ(s.jobs[3].id, stopped);
    EXPECT_EQ(s.jobs[3].status, JobStatus::stopped);
}

}  // namespace
}  // namespace vorlaquin::engine
