#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/ai_calls.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

NewAiCall call(std::int64_t started_ms, std::string provider = "claude",
               std::optional<std::string> task = "keywords.listing",
               std::optional<std::string> error_kind = std::nullopt) {
    return {.started_at = at_ms(started_ms),
            .duration_ms = 100,
            .provider = std::move(provider),
            .task = std::move(task),
            .project_id = 1,
            .error_kind = std::move(error_kind),
            .input_tokens = 10,
            .output_tokens = 5};
}

std::string repeat(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

class AiCalls : public ::testing::Test {
  protected:
    void add(const NewAiCall& c) { VQ_ASSERT_OK(insert_ai_call(conn(), c)); }
    std::vector<std::int64_t> listed(const AiCallFilter& filter, std::int64_t limit = 100) {
        std::vector<std::int64_t> out;
        for (const auto& r : VQ_ASSERT_OK(list_ai_calls(conn(), filter, limit))) {
            out.push_back(r.id);
        }
        return out;
    }
    std::int64_t count() {
        return VQ_ASSERT_OK(
            query_one(conn(), "SELECT COUNT(*) FROM ai_calls", first_column<std::int64_t>));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(AiCalls, InsertCutsTextsAndClampsCounts) {
    NewAiCall c{.started_at = at_ms(7),
                .duration_ms = UINT64_MAX,
                .provider = repeat("\u00e9", 50),
                .model = repeat("m", 250),
                .task = repeat("t", 150),
                .job_id = 4,
                .error_kind = repeat("k", 50),
                .error_message = repeat("e", 1200),
                .error_detail = repeat("d", 5000),
                .input_tokens = UINT64_MAX,
                .output_tokens = std::nullopt,
                .answer = "answer"};
    add(c);
    const auto rows = VQ_ASSERT_OK(list_ai_calls(conn(), {}, 10));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (AiCallRow{.id = rows[0].id,
                                  .started_at = at_ms(7),
                                  .duration_ms = INT64_MAX,
                                  .provider = repeat("\u00e9", 40),
                                  .model = repeat("m", 200),
                                  .task = repeat("t", 100),
                                  .project_id = std::nullopt,
                                  .job_id = 4,
                                  .error_kind = repeat("k", 40),
                                  .error_message = repeat("e", 1000),
                                  .error_detail = repeat("d", 5000),
                                  .input_tokens = INT64_MAX,
                                  .output_tokens = std::nullopt,
                                  .answer = "answer"}));
}

TEST_F(AiCalls, FiltersSelectTheirRowsNewestFirst) {
    add(call(100, "claude", "a"));                    // id 1
    add(call(200, "openai", "a", "timeout"));         // id 2
    add(call(200, "claude", "b"));                    // id 3, same time as 2
    add(call(300, "claude", std::nullopt, "quota"));  // id 4
    auto other_project = call(400, "claude", "a");
    other_project.project_id = 2;
    add(other_project);  // id 5
    struct Case {
        const char* name;
        AiCallFilter filter;
        std::vector<std::int64_t> ids;
    };
    const Case cases[] = {
        {"none", {}, {5, 4, 3, 2, 1}},
        {"provider", {.provider = "claude"}, {5, 4, 3, 1}},
        {"task", {.task = "a"}, {5, 2, 1}},
        {"project", {.project_id = 2}, {5}},
        {"failed", {.failed = true}, {4, 2}},
        {"succeeded", {.failed = false}, {5, 3, 1}},
        {"since", {.since = at_ms(200)}, {5, 4, 3, 2}},
        {"combined", {.provider = "claude", .failed = false, .since = at_ms(150)}, {5, 3}},
        {"no match", {.provider = "gemini"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(listed(c.filter), c.ids) << c.name;
    EXPECT_EQ(listed({}, 2), (std::vector<std::int64_t>{5, 4}));
}

TEST_F(AiCalls, TotalsGroupByProviderAndTaskBusiestFirst) {
    add(call(1, "openai", "a"));
    add(call(2, "claude", "b", "timeout"));
    add(call(3, "claude", "b"));
    add(call(4, "claude", std::nullopt));
    auto no_tokens = call(5, "claude", "a");
    no_tokens.input_tokens.reset();
    no_tokens.output_tokens.reset();
    add(no_tokens);
    EXPECT_EQ(VQ_ASSERT_OK(read_ai_call_totals(conn(), {})),
              (std::vector<AiCallTotal>{{"claude", "b", 2, 1, 20, 10, 200},
                                        {"claude", std::nullopt, 1, 0, 10, 5, 100},
                                        {"claude", "a", 1, 0, 0, 0, 100},
                                        {"openai", "a", 1, 0, 10, 5, 100}}));
    EXPECT_EQ(VQ_ASSERT_OK(read_ai_call_totals(conn(), {.failed = true})),
              (std::vector<AiCallTotal>{{"claude", "b", 1, 1, 10, 5, 100}}));
    EXPECT_TRUE(VQ_ASSERT_OK(read_ai_call_totals(conn(), {.provider = "gemini"})).empty());
}

TEST_F(AiCalls, ClearingTextsKeepsTheRows) {
    auto with_texts = call(1);
    with_texts.answer = "text";
    with_texts.error_detail = "detail";
    add(with_texts);
    add(call(2));
    VQ_ASSERT_OK(clear_ai_call_texts(conn()));
    for (const auto& r : VQ_ASSERT_OK(list_ai_calls(conn(), {}, 10))) {
        EXPECT_EQ(r.answer, std::nullopt);
        EXPECT_EQ(r.error_detail, std::nullopt);
    }
    EXPECT_EQ(count(), 2);
    VQ_ASSERT_OK(clear_ai_calls(conn()));
    EXPECT_EQ(count(), 0);
}

TEST_F(AiCalls, StoredNegativesReadAsAbsentOrZero) {
    add(call(1));
    VQ_ASSERT_OK(execute(conn(), "PRAGMA ignore_check_constraints = ON"));
    VQ_ASSERT_OK(execute(conn(), "UPDATE ai_calls SET duration_ms = -3, input_tokens = -1"));
    const auto row = VQ_ASSERT_OK(list_ai_calls(conn(), {}, 1)).at(0);
    EXPECT_EQ(row.duration_ms, 0u);
    EXPECT_EQ(row.input_tokens, std::nullopt);
    EXPECT_EQ(row.output_tokens, 5u);
}

TEST_F(AiCalls, TrimDeletesByAgeThenByCount) {
    struct Case {
        const char* name;
        int old_rows;
        int fresh_rows;
        std::int64_t deleted;
    };
    const Case cases[] = {
        {"fresh only", 0, 6000, 1000},
        {"old and fresh", 300, 5200, 500},
        {"under the limit", 10, 100, 10},
    };
    for (const auto& c : cases) {
        VQ_ASSERT_OK(clear_ai_calls(conn()));
        VQ_ASSERT_OK(run_atomic(conn(), [&](Connection& tx) -> Status {
            for (int i = 0; i < c.old_rows + c.fresh_rows; ++i) {
                VQ_TRY(insert_ai_call(tx, call(i < c.old_rows ? 500 : 1000 + i)));
            }
            return {};
        }));
        EXPECT_EQ(VQ_ASSERT_OK(trim_ai_calls(conn(), at_ms(1000), ai_call_keep_rows)), c.deleted)
            << c.name;
        EXPECT_EQ(count(), std::min<std::int64_t>(c.fresh_rows, ai_call_keep_rows)) << c.name;
    }
    // The newest rows are the ones kept.
    EXPECT_EQ(VQ_ASSERT_OK(trim_ai_calls(conn(), at_ms(0), 1)), 99);
    EXPECT_EQ(VQ_ASSERT_OK(list_ai_calls(conn(), {}, 10)).at(0).started_at, at_ms(1000 + 109));
}

}  // namespace
}  // namespace vorlaquin::storage
