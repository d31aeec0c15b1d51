#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/storage/optimizer_state.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::engine {
namespace {

using OptdocJson = nlohmann::json;

std::string optdoc_file_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class R>
::testing::AssertionResult optdoc_fails(const R& result, std::string_view code,
                                        std::optional<std::string_view> message = std::nullopt) {
    if (result) return ::testing::AssertionFailure() << "succeeded";
    if (result.error().code != code || (message && result.error().message != *message)) {
        return ::testing::AssertionFailure()
               << "failed with " << result.error().code << " \"" << result.error().message << "\"";
    }
    return ::testing::AssertionSuccess();
}

class OptimizerDocumentTest : public testing::CommandsFixture {
  protected:
    void configure(EngineConfig& config) override { config.data_dir = data_.path(); }
    void SetUp() override {
        CommandsFixture::SetUp();
        project_ = add_project("Notes", "1", Store::google);
        state_changes();
    }

    std::optional<storage::OptimizerStateRow> row() {
        return db([&](storage::Connection& conn) {
            return storage::read_optimizer_state(conn, project_);
        });
    }
    // The stored text as it is, whether it parses or not.
    std::string row_text() {
        return db([&](storage::Connection& conn) {
            return storage::query_one(conn, "SELECT state FROM optimizer_state WHERE project_id = ?1",
                                      storage::first_column<std::string>, project_);
        });
    }
    void store_text(const std::string& text) {
        db([&](storage::Connection& conn) -> storage::Status {
            VQ_TRY(storage::save_optimizer_state(conn, project_, OptdocJson::object(), clock_->now()));
            VQ_TRY(storage::execute(
                conn, "UPDATE optimizer_state SET state = ?1 WHERE project_id = ?2", text, project_));
            return {};
        });
    }
    ApiStatus set_locale(std::string locale) {
        return update_optimizer_doc(*engine_, project_, [&](OptimizerDoc& doc) -> ApiStatus {
            doc.state.main_locale = locale;
            return {};
        });
    }

    testkit::TempDir data_;
    std::int64_t project_ = 0;
};

TEST_F(OptimizerDocumentTest, ProjectWithoutRowLoadsFresh) {
    const auto doc = load_optimizer_doc(*engine_, project_);
    ASSERT_TRUE(doc.has_value()) << doc.error().message;
    EXPECT_EQ(optimizer_doc_to_value(*doc),
              optimizer_doc_to_value(fresh_optimizer_doc(project_, Store::google)));
    EXPECT_EQ(doc->state.step, OptimizerStep::idle);
    EXPECT_EQ(doc->next_option, 1U);
    EXPECT_EQ(doc->state.project_id, std::to_string(project_));
    EXPECT_FALSE(row().has_value());

    EXPECT_TRUE(optdoc_fails(load_optimizer_doc(*engine_, project_ + 100), codes::not_found));
}

TEST_F(OptimizerDocumentTest, EachUpdateIsTheNextRevisionAndOneAnnouncement) {
    ASSERT_TRUE(set_locale("en-US").has_value());
    auto stored = row();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->revision, 1U);
    EXPECT_EQ(stored->schema_version, 1U);
    ASSERT_TRUE(set_locale("de-DE").has_value());
    stored = row();
    EXPECT_EQ(stored->revision, 2U);
    const auto changes = state_changes();
    ASSERT_EQ(changes.size(), 2U);
    for (const auto& ids : changes) EXPECT_EQ(ids, std::vector<std::int64_t>{project_});

    // The stored text is the sorted, compact, complete form.
    const auto doc = load_optimizer_doc(*engine_, project_);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(stored->state, optimizer_doc_to_value(*doc).dump());
    EXPECT_EQ(OptdocJson::parse(stored->state)["state"]["mainLocale"], "de-DE");
}

TEST_F(OptimizerDocumentTest, FailingChangeWritesAndAnnouncesNothing) {
    ASSERT_TRUE(set_locale("en-US").has_value());
    state_changes();
    const auto before = row();
    const auto result = update_optimizer_doc(*engine_, project_, [](OptimizerDoc& doc) -> ApiResult<int> {
        doc.state.main_locale = "fr-FR";
        return unexpected(api_error_invalid_input("no"));
    });
    EXPECT_TRUE(optdoc_fails(result, codes::invalid_input, "no"));
    EXPECT_EQ(row(), before);
    EXPECT_TRUE(state_changes().empty());

    const auto given = update_optimizer_doc(*engine_, project_,
                                            [](OptimizerDoc&) -> ApiResult<int> { return 7; });
    ASSERT_TRUE(given.has_value());
    EXPECT_EQ(*given, 7);
}

TEST_F(OptimizerDocumentTest, SaveThatDoesNotLandOnTheNextRevisionIsAConflict) {
    ASSERT_TRUE(set_locale("en-US").has_value());
    state_changes();
    db([](storage::Connection& conn) {
        return conn.execute_batch(
            "CREATE TRIGGER optdoc_revision_jump AFTER UPDATE ON optimizer_state BEGIN "
            "UPDATE optimizer_state SET revision = NEW.revision + 10 "
            "WHERE project_id = NEW.project_id; END;");
    });
    const auto before = row();
    EXPECT_TRUE(optdoc_fails(set_locale("de-DE"), codes::conflict));
    EXPECT_EQ(row(), before);
    EXPECT_TRUE(state_changes().empty());
}

TEST_F(OptimizerDocumentTest, UndecodableRowReadsFreshWarnsAndIsKeptBeforeItIsReplaced) {
    OptdocJson doc = optimizer_doc_to_value(fresh_optimizer_doc(project_, Store::google));
    doc["state"]["mainLocale"] = "en-GB";
    doc["measured"] = OptdocJson::parse(R"([{"phrase":"notes","volume":300}])");
    store_text(doc.dump());
    const auto unreadable = row();
    ASSERT_TRUE(unreadable.has_value());

    testkit::LogCapture logs;
    const auto loaded = load_optimizer_doc(*engine_, project_);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
    EXPECT_FALSE(loaded->state.main_locale.has_value());
    const auto warnings =
        logs.with_message("unreadable optimizer document; reading it as a fresh one");
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_EQ(*warnings[0].field("project"), std::to_string(project_));
    EXPECT_NE(warnings[0].field("error")->find("300"), std::string::npos);

    ASSERT_TRUE(set_locale("fr-FR").has_value());
    const auto backup = data_ / ("optimizer-backup-" + std::to_string(project_) + "-" +
                                 std::to_string(unreadable->revision) + ".json");
    ASSERT_TRUE(std::filesystem::exists(backup));
    EXPECT_EQ(optdoc_file_text(backup), unreadable->state);
    struct stat info {};
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    const auto replaced = row();
    EXPECT_EQ(replaced->revision, unreadable->revision + 1);
    EXPECT_EQ(OptdocJson::parse(replaced->state)["state"]["mainLocale"], "fr-FR");
}

TEST_F(OptimizerDocumentTest, TextThatIsNotJsonFailsEveryLoadAndUpdate) {
    // The table refuses such text; a file damaged outside the program can still hold it.
    db([](storage::Connection& conn) {
        return conn.execute_batch("PRAGMA ignore_check_constraints = ON");
    });
    store_text(R"({"state":{"projectId":"1")");
    db([](storage::Connection& conn) {
        return conn.execute_batch("PRAGMA ignore_check_constraints = OFF");
    });
    const auto before = row_text();
    EXPECT_TRUE(optdoc_fails(load_optimizer_doc(*engine_, project_), codes::storage_error));
    EXPECT_TRUE(optdoc_fails(set_locale("en-US"), codes::storage_error));
    EXPECT_TRUE(state_changes().empty());
    EXPECT_EQ(row_text(), before);
}

TEST_F(OptimizerDocumentTest, AddedProjectStoresTheFullFreshDocumentWithItsMainLocale) {
    ProjectAdd add;
    add.store = Store::apple;
    add.app_id_or_url = "555";
    add.main_locale = "en-gb";
    ASSERT_TRUE(run_action(*engine_, Action(add), CommandOrigin::app).has_value());
    const std::int64_t id = db([](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
        auto found = VQ_TRY(storage::find_project_by_app(conn, Store::apple, "555"));
        return found ? found->id : 0;
    });
    const auto stored =
        db([&](storage::Connection& conn) { return storage::read_optimizer_state(conn, id); });
    ASSERT_TRUE(stored.has_value());
    OptimizerDoc expected = fresh_optimizer_doc(id, Store::apple);
    expected.state.main_locale = "en-GB";
    EXPECT_EQ(stored->state, optimizer_doc_to_value(expected).dump());
    EXPECT_EQ(stored->revision, 1U);
}

}  // namespace
}  // namespace vorlaquin::engine
