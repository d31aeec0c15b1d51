// Writes of several statements under one savepoint leave nothing behind when a later statement
// fails: a temporary trigger refuses one row after earlier statements of the same write have run,
// and the tables must read exactly as before. Without the trigger the same write then succeeds.
#include <gtest/gtest.h>

#include <functional>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/project_order.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

// Every row of `select` (one text column), joined with ";".
std::string atomic_table_picture(Connection& conn, std::string_view select) {
    const std::string sql = "SELECT group_concat(x, ';') FROM (" + std::string(select) + ")";
    auto text = query_one(conn, sql, first_column<std::optional<std::string>>);
    EXPECT_TRUE(text.has_value()) << error_text(text);
    return text ? text->value_or("") : "";
}

struct AtomicWriteCase {
    const char* name;
    // When the fault trigger fires ("BEFORE INSERT ON ... WHEN ..."): the row it meets is refused.
    const char* fault_trigger;
    // The tables the write touches, as one picture.
    const char* picture;
    std::function<Status(Connection&)> write;
    const char* after;  // the picture once the write went through without the fault
};

class AtomicWrites : public ::testing::Test {
  protected:
    // Folders 1 and 2; projects 1, 2 and 3 in folder 1 (markets us, gb for project 1), project 4 in
    // folder 2.
    void SetUp() override {
        ASSERT_TRUE(conn().execute_batch(
            "INSERT INTO folders (id, name, created_at, updated_at) VALUES (1, 'A', 0, 0), "
            "(2, 'B', 0, 0)"));
        for (int i = 1; i <= 4; ++i) {
            auto p = new_project_row(Store::apple, ProjectKind::mine, "P", "us");
            p.store_app_id = std::to_string(i);
            p.folder_id = i <= 3 ? 1 : 2;
            VQ_ASSERT_OK(insert_project(conn(), p, at_ms(1)));
        }
        VQ_ASSERT_OK(replace_project_markets(conn(), 1, {"us", "gb"}));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(AtomicWrites, AFailureHalfWayLeavesNothingWritten) {
    const auto field = [](const char* locale) {
        return ChangeFieldRow{.locale = locale, .field = ListingField::title, .new_value = "T"};
    };
    const AtomicWriteCase cases[] = {
        {"replace_project_markets", "BEFORE INSERT ON main.project_markets WHEN NEW.country = 'fr'",
         "SELECT project_id || ':' || country || ':' || position AS x FROM project_markets "
         "ORDER BY project_id, position",
         [](Connection& c) -> Status {
             VQ_TRY(replace_project_markets(c, 1, {"de", "fr", "jp"}));
             return {};
         },
         "1:de:0;1:fr:1;1:jp:2"},
        {"move_project_row", "BEFORE UPDATE OF position ON main.projects WHEN NEW.id = 4",
         "SELECT id || ':' || folder_id || ':' || position || ':' || updated_at AS x "
         "FROM projects ORDER BY id",
         [](Connection& c) -> Status {
             VQ_TRY(move_project_row(c, 1, 2, 4, at_ms(9)));
             return {};
         },
         "1:2:0:9;2:1:1:1;3:1:2:1;4:2:1:1"},
        {"insert_change_event", "BEFORE INSERT ON main.change_event_fields WHEN NEW.locale = 'fr'",
         "SELECT 'event:' || id || ':' || kind AS x FROM change_events UNION ALL "
         "SELECT 'field:' || event_id || ':' || locale FROM change_event_fields ORDER BY x",
         [&](Connection& c) -> Status {
             VQ_TRY(insert_change_event(
                 c, 1,
                 NewChangeEvent{.kind = ChangeKind::manual,
                                .day = Day{std::chrono::year{2024} / 5 / 1},
                                .label = "Launch",
                                .fields = {field("en-US"), field("fr"), field("de")}},
                 at_ms(9)));
             return {};
         },
         "event:1:manual;field:1:de;field:1:en-US;field:1:fr"},
    };
    for (const AtomicWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = atomic_table_picture(conn(), c.picture);
        ASSERT_TRUE(conn().execute_batch(std::string("CREATE TEMP TRIGGER atomic_fault ") +
                                         c.fault_trigger +
                                         " BEGIN SELECT RAISE(ABORT, 'injected fault'); END"));
        EXPECT_NE(error_text(c.write(conn())).find("injected fault"), std::string::npos);
        EXPECT_EQ(atomic_table_picture(conn(), c.picture), before);
        EXPECT_FALSE(conn().in_transaction());

        ASSERT_TRUE(conn().execute_batch("DROP TRIGGER atomic_fault"));
        EXPECT_EQ(error_text(c.write(conn())), "");
        EXPECT_EQ(atomic_table_picture(conn(), c.picture), c.after);
    }
}

}  // namespace
}  // namespace vorlaquin::storage
