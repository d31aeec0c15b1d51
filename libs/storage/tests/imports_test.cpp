#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/storage/imports.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class Imports : public testing::HistoryRepoTest {
  protected:
    ImportRow add(std::string_view path = " /tmp/k.csv ") {
        return VQ_ASSERT_OK(insert_import(conn(), ImportFormat::csv, path, at_ms(10)));
    }
};

TEST_F(Imports, NewImportIsPending) {
    EXPECT_TRUE(VQ_ASSERT_OK(list_recent_imports(conn())).empty());
    const auto row = add();
    EXPECT_EQ(row, (ImportRow{.id = row.id,
                              .format = ImportFormat::csv,
                              .path = "/tmp/k.csv",
                              .state = ImportState::pending,
                              .created_at = at_ms(10)}));
    EXPECT_EQ(error_text(insert_import(conn(), ImportFormat::astro, " \t", at_ms(1))),
              "invalid input: import path must not be empty");
}

TEST_F(Imports, ClosesOnceAndReportsTheState) {
    const auto done = add();
    const Json summary = {{"keywords", 12}, {"skipped", Json::array({"a b"})}};
    const auto finished = VQ_ASSERT_OK(finish_import(conn(), done.id, summary, at_ms(20)));
    EXPECT_EQ(finished.state, ImportState::done);
    EXPECT_EQ(finished.summary, R"({"keywords":12,"skipped":["a b"]})");
    EXPECT_EQ(finished.finished_at, at_ms(20));

    const auto failed = add();
    VQ_ASSERT_OK(execute(conn(), "UPDATE imports SET state = 'running' WHERE id = ?1", failed.id));
    EXPECT_EQ(VQ_ASSERT_OK(fail_import(conn(), failed.id, "bad row 3", at_ms(30))).error,
              "bad row 3");

    const std::string id = std::to_string(done.id);
    EXPECT_EQ(error_text(fail_import(conn(), done.id, "late", at_ms(40))),
              "conflict: import " + id + " is done");
    EXPECT_EQ(error_text(finish_import(conn(), failed.id, summary, at_ms(40))),
              "conflict: import " + std::to_string(failed.id) + " is failed");
    EXPECT_EQ(error_text(finish_import(conn(), 999, summary, at_ms(40))), "import 999 not found");
    EXPECT_EQ(VQ_ASSERT_OK(read_import(conn(), done.id)), finished);

    const auto recent = VQ_ASSERT_OK(list_recent_imports(conn()));
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].id, failed.id);
}

TEST_F(Imports, SummaryThatIsNotJsonFailsTheRead) {
    const auto row = add();
    ASSERT_TRUE(
        conn().execute_batch("PRAGMA ignore_check_constraints = ON;"
                             "UPDATE imports SET summary = 'nope';"
                             "PRAGMA ignore_check_constraints = OFF"));
    EXPECT_NE(
        error_text(read_import(conn(), row.id)).find("conversion error from type TEXT at index 7"),
        std::string::npos);
}

}  // namespace
}  // namespace vorlaquin::storage
