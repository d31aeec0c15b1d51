#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/optimizer_state.hpp"

namespace vorlaquin::storage {
namespace {

using nlohmann::json;
using testing::at_ms;
using testing::error_text;

class OptimizerState : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(conn().execute_batch(
            "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
            "updated_at) VALUES (1, 'apple', '1', 'mine', 'A', 'us', 0, 0)"));
    }
    OptimizerStateRow save(const json& doc, std::int64_t ms) {
        return VQ_ASSERT_OK(save_optimizer_state(conn(), 1, doc, at_ms(ms)));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(OptimizerState, SavesAreNumberedRevisions) {
    EXPECT_EQ(VQ_ASSERT_OK(read_optimizer_state(conn(), 1)), std::nullopt);
    EXPECT_EQ(save({{"step", 1}}, 10), (OptimizerStateRow{.project_id = 1,
                                                          .schema_version = 1,
                                                          .revision = 1,
                                                          .state = R"({"step":1})",
                                                          .updated_at = at_ms(10)}));
    save({{"step", 2}}, 20);
    const auto third = save({{"step", 3}, {"locales", {"en-US"}}}, 30);
    EXPECT_EQ(third.revision, 3u);
    EXPECT_EQ(json::parse(third.state), (json{{"step", 3}, {"locales", {"en-US"}}}));
    EXPECT_EQ(VQ_ASSERT_OK(read_optimizer_state(conn(), 1)), third);
}

TEST_F(OptimizerState, DeleteAndSaveAgainStartsAtRevisionOne) {
    EXPECT_FALSE(VQ_ASSERT_OK(delete_optimizer_state(conn(), 1)));
    save({{"a", 1}}, 1);
    save({{"a", 2}}, 2);
    EXPECT_TRUE(VQ_ASSERT_OK(delete_optimizer_state(conn(), 1)));
    EXPECT_EQ(VQ_ASSERT_OK(read_optimizer_state(conn(), 1)), std::nullopt);
    EXPECT_EQ(save({{"a", 3}}, 3).revision, 1u);
}

TEST_F(OptimizerState, ASaveThatLostTheRaceWritesNothingAndGivesTheOtherRow) {
    save({{"mine", 1}}, 1);
    // Another writer slips in between the save's read and its write: it bumps the revision the
    // save read, so the save's guard must refuse.
    ASSERT_TRUE(conn().execute_batch(
        "CREATE TEMP TRIGGER other_writer BEFORE INSERT ON main.optimizer_state BEGIN "
        "UPDATE optimizer_state SET revision = 7, state = '{\"theirs\":true}', "
        "updated_at = 99 WHERE project_id = NEW.project_id; END"));
    const auto got = VQ_ASSERT_OK(save_optimizer_state(conn(), 1, json{{"mine", 2}}, at_ms(2)));
    EXPECT_EQ(got, (OptimizerStateRow{.project_id = 1,
                                      .schema_version = 1,
                                      .revision = 7,
                                      .state = R"({"theirs":true})",
                                      .updated_at = at_ms(99)}));
    EXPECT_NE(got.revision, 2u);  // how the caller tells the lost race
}

TEST_F(OptimizerState, UnknownProjectFailsOnTheForeignKey) {
    const auto saved = save_optimizer_state(conn(), 42, json::object(), at_ms(1));
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().is_constraint_violation());
    EXPECT_EQ(VQ_ASSERT_OK(read_optimizer_state(conn(), 42)), std::nullopt);
}

TEST_F(OptimizerState, ProjectDeletionTakesTheRow) {
    save({{"a", 1}}, 1);
    VQ_ASSERT_OK(execute(conn(), "DELETE FROM projects WHERE id = 1"));
    EXPECT_EQ(VQ_ASSERT_OK(read_optimizer_state(conn(), 1)), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::storage
