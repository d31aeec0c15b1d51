#include <gtest/gtest.h>

#include <functional>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/jobs.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class Jobs : public ::testing::Test {
  protected:
    JobRow add(std::string kind, bool manual = false, std::int64_t priority = 0,
               std::uint32_t total = 0, std::int64_t created = 0) {
        return VQ_ASSERT_OK(insert_job(
            conn(), NewJob{std::move(kind), std::nullopt, manual, priority, std::nullopt, total},
            at_ms(created)));
    }
    std::vector<std::string> active_kinds() {
        std::vector<std::string> out;
        for (const auto& j : VQ_ASSERT_OK(list_active_jobs(conn()))) out.push_back(j.kind);
        return out;
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(Jobs, InsertTrimsKindAndNormalizesPayload) {
    auto row = VQ_ASSERT_OK(insert_job(
        conn(), NewJob{"  check ", std::nullopt, true, 3, "{ \"a\" : [1, 2] }", 9}, at_ms(10)));
    EXPECT_EQ(row.kind, "check");
    EXPECT_EQ(row.state, JobState::queued);
    EXPECT_TRUE(row.manual);
    EXPECT_EQ(row.priority, 3);
    EXPECT_EQ(row.payload, "{\"a\":[1,2]}");
    EXPECT_EQ(row.total_units, 9u);
    EXPECT_EQ(row.done_units, 0u);
    EXPECT_EQ(row.created_at, at_ms(10));
    EXPECT_EQ(row.started_at, std::nullopt);
    EXPECT_EQ(VQ_ASSERT_OK(read_job(conn(), row.id)), row);
    EXPECT_EQ(error_text(insert_job(conn(), NewJob{" \u00a0"}, at_ms(0))),
              "invalid input: job kind must not be empty");
    auto bad = insert_job(conn(), NewJob{"k", std::nullopt, false, 0, "{nope"}, at_ms(0));
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().is<StorageError::Json>());
    EXPECT_EQ(error_text(read_job(conn(), 99)), "job 99 not found");
}

TEST_F(Jobs, ActiveListFollowsPickOrder) {
    // Inserted out of order; names say where each belongs.
    add("5-older", false, 5, 10, 100);
    add("7-lower-id-same-everything", false, 0, 0, 300);
    add("8-higher-id", false, 0, 0, 300);
    add("2-manual-low-priority", true, 0, 50, 900);
    add("4-fewer-units", false, 5, 3, 500);
    add("6-newer", false, 5, 10, 200);
    add("3-high-priority", false, 10, 0, 0);
    auto running = add("1-running", false, -100, 1000, 999);
    VQ_ASSERT_OK(start_job(conn(), running.id, at_ms(1000)));
    auto done = add("finished");
    VQ_ASSERT_OK(finish_job(conn(), done.id, JobState::done, std::nullopt, at_ms(1)));
    auto names = active_kinds();
    // The manual job beats the priority-10 one; among priority 5: fewer units, then older.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "1-running", "2-manual-low-priority", "3-high-priority", "4-fewer-units",
                         "5-older", "6-newer", "7-lower-id-same-everything", "8-higher-id"}));
}

TEST_F(Jobs, StateGuards) {
    using Op = std::function<StorageResult<JobRow>(Connection&, std::int64_t)>;
    const Op start = [](Connection& c, std::int64_t id) { return start_job(c, id, at_ms(2)); };
    const Op progress = [](Connection& c, std::int64_t id) {
        return update_job_progress(c, id, 1, 2, "half");
    };
    const auto finish = [](JobState s) {
        return Op([s](Connection& c, std::int64_t id) {
            return finish_job(c, id, s, std::nullopt, at_ms(5));
        });
    };
    const Op requeue = [](Connection& c, std::int64_t id) { return requeue_job(c, id); };
    const Op cancel = [](Connection& c, std::int64_t id) -> StorageResult<JobRow> {
        auto r = VQ_TRY(cancel_queued_job(c, id, at_ms(3)));
        if (!r) return unexpected(StorageError::conflict("cancel refused"));
        return *r;
    };
    // Brings a fresh job into `state`.
    auto job_in = [&](JobState state) {
        auto job = add("k");
        if (state != JobState::queued) VQ_ASSERT_OK(start(conn(), job.id));
        if (state != JobState::queued && state != JobState::running) {
            VQ_ASSERT_OK(finish(state)(conn(), job.id));
        }
        return job.id;
    };
    struct Case {
        const char* name;
        JobState from;
        Op op;
        std::optional<JobState> to;  // none: refused
    };
    const Case cases[] = {
        {"start queued", JobState::queued, start, JobState::running},
        {"start running", JobState::running, start, std::nullopt},
        {"start done", JobState::done, start, std::nullopt},
        {"progress running", JobState::running, progress, JobState::running},
        {"progress queued", JobState::queued, progress, std::nullopt},
        {"progress failed", JobState::failed, progress, std::nullopt},
        {"finish queued", JobState::queued, finish(JobState::cancelled), JobState::cancelled},
        {"finish running", JobState::running, finish(JobState::failed), JobState::failed},
        {"finish cancelled", JobState::cancelled, finish(JobState::done), std::nullopt},
        {"finish done", JobState::done, finish(JobState::failed), std::nullopt},
        {"requeue running", JobState::running, requeue, JobState::queued},
        {"requeue queued", JobState::queued, requeue, std::nullopt},
        {"requeue cancelled", JobState::cancelled, requeue, std::nullopt},
        {"cancel queued", JobState::queued, cancel, JobState::cancelled},
        {"cancel running", JobState::running, cancel, std::nullopt},
        {"cancel done", JobState::done, cancel, std::nullopt},
    };
    for (const auto& c : cases) {
        auto id = job_in(c.from);
        auto result = c.op(conn(), id);
        auto stored = VQ_ASSERT_OK(read_job(conn(), id));
        if (c.to) {
            ASSERT_TRUE(result) << c.name << ": " << error_text(result);
            EXPECT_EQ(result->state, *c.to) << c.name;
            EXPECT_EQ(stored, *result) << c.name;
        } else {
            std::string expected = c.op.target_type() == cancel.target_type()
                                       ? "conflict: cancel refused"
                                       : "conflict: job " + std::to_string(id) + " is " +
                                             std::string(enum_text(c.from));
            EXPECT_EQ(error_text(result), expected) << c.name;
            EXPECT_EQ(stored.state, c.from) << c.name;
        }
        // A missing job is NotFound for every operation.
        EXPECT_EQ(error_text(c.op(conn(), 4242)), "job 4242 not found") << c.name;
    }
}

TEST_F(Jobs, FinishWritesDurationOnlyForStartedJobs) {
    auto queued = add("k");
    auto direct =
        VQ_ASSERT_OK(finish_job(conn(), queued.id, JobState::cancelled, std::nullopt, at_ms(50)));
    EXPECT_EQ(direct.duration_ms, std::nullopt);
    EXPECT_EQ(direct.finished_at, at_ms(50));
    auto job = add("k");
    VQ_ASSERT_OK(start_job(conn(), job.id, at_ms(100)));
    auto failed = VQ_ASSERT_OK(finish_job(conn(), job.id, JobState::failed, "boom", at_ms(350)));
    EXPECT_EQ(failed.duration_ms, 250);
    EXPECT_EQ(failed.error, "boom");
    auto cancelled = VQ_ASSERT_OK(cancel_queued_job(conn(), add("k").id, at_ms(7)));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->finished_at, at_ms(7));
    EXPECT_EQ(cancelled->duration_ms, std::nullopt);
    EXPECT_EQ(error_text(finish_job(conn(), job.id, JobState::running, std::nullopt, at_ms(1))),
              "invalid input: job final state must be done, failed or cancelled, not running");
}

TEST_F(Jobs, RequeueClearsProgressButKeepsTotals) {
    auto a = add("a", false, 0, 10);
    VQ_ASSERT_OK(start_job(conn(), a.id, at_ms(1)));
    VQ_ASSERT_OK(update_job_progress(conn(), a.id, 4, 12, "four"));
    auto back = VQ_ASSERT_OK(requeue_job(conn(), a.id));
    EXPECT_EQ(back.started_at, std::nullopt);
    EXPECT_EQ(back.done_units, 0u);
    EXPECT_EQ(back.total_units, 12u);
    EXPECT_EQ(back.message, std::nullopt);

    auto b = add("b");
    auto c = add("c");
    add("d");
    for (auto id : {a.id, b.id, c.id}) VQ_ASSERT_OK(start_job(conn(), id, at_ms(2)));
    VQ_ASSERT_OK(update_job_progress(conn(), b.id, 1, 1, "kept"));
    VQ_ASSERT_OK(finish_job(conn(), c.id, JobState::done, std::nullopt, at_ms(3)));
    EXPECT_EQ(VQ_ASSERT_OK(requeue_running_jobs(conn())), 2);
    auto rb = VQ_ASSERT_OK(read_job(conn(), b.id));
    EXPECT_EQ(rb.state, JobState::queued);
    EXPECT_EQ(rb.started_at, std::nullopt);
    EXPECT_EQ(rb.done_units, 0u);
    EXPECT_EQ(rb.message, "kept");
    EXPECT_EQ(VQ_ASSERT_OK(delete_finished_jobs(conn())), 1);
    EXPECT_EQ(active_kinds().size(), 3u);
}

TEST_F(Jobs, RecentListIsTheTwentyNewest) {
    for (int i = 0; i < 25; ++i) add("k" + std::to_string(i));
    auto recent = VQ_ASSERT_OK(list_recent_jobs(conn()));
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent.front().kind, "k24");
    EXPECT_EQ(recent.back().kind, "k5");
}

TEST_F(Jobs, TimingMediansOverNewestDoneRuns) {
    EXPECT_EQ(VQ_ASSERT_OK(read_job_timing(conn(), "scan")).samples, 0u);
    auto run = [&](const char* kind, std::int64_t ms, std::uint32_t units, std::int64_t finished,
                   JobState state = JobState::done) {
        auto job = add(kind, false, 0, units);
        VQ_ASSERT_OK(start_job(conn(), job.id, at_ms(finished - ms)));
        VQ_ASSERT_OK(finish_job(conn(), job.id, state, std::nullopt, at_ms(finished)));
    };
    run("scan", 100, 10, 1000);
    run("scan", 300, 0, 2000);
    run("scan", 200, 10, 3000);
    run("scan", 999, 1, 4000, JobState::failed);
    run("other", 5, 1, 5000);
    VQ_ASSERT_OK(finish_job(conn(), add("scan").id, JobState::done, std::nullopt, at_ms(6000)));
    auto t = VQ_ASSERT_OK(read_job_timing(conn(), "scan"));
    EXPECT_EQ(t.samples, 3u);
    EXPECT_EQ(t.median_ms, 200.0);
    EXPECT_EQ(t.median_ms_per_unit, 15.0);  // (10 + 20) / 2; the 0-unit run is left out
    run("scan", 400, 0, 7000);
    EXPECT_EQ(VQ_ASSERT_OK(read_job_timing(conn(), "scan")).median_ms, 250.0);
    for (int i = 0; i < 60; ++i) run("many", 1000 + i, 1, 10'000 + i);
    auto many = VQ_ASSERT_OK(read_job_timing(conn(), "many"));
    EXPECT_EQ(many.samples, 50u);
    EXPECT_EQ(many.median_ms, 1034.5);  // runs 10..59 are the newest
}

TEST_F(Jobs, UnknownStoredStateFailsTheRead) {
    auto job = add("k");
    VQ_ASSERT_OK(execute(conn(), "PRAGMA ignore_check_constraints = ON"));
    VQ_ASSERT_OK(execute(conn(), "UPDATE jobs SET state = 'paused'"));
    EXPECT_EQ(error_text(read_job(conn(), job.id)),
              "database error: conversion error from type TEXT at index 3: unknown JobState value "
              "'paused'");
}

}  // namespace
}  // namespace vorlaquin::storage
