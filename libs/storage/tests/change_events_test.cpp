#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/change_events.hpp"

namespace vorlaquin::storage {
namespace {

using namespace std::chrono;
using testing::at_ms;
using testing::error_text;

Day day(int d) {
    return Day{year{2024} / May / d};
}

class ChangeEvents : public testing::HistoryRepoTest {
  protected:
    StorageResult<std::int64_t> insert(NewChangeEvent e, std::int64_t project = 1) {
        return insert_change_event(conn(), project, e, at_ms(1000));
    }
    std::int64_t marker(std::string label, int d = 1) {
        return VQ_ASSERT_OK(insert({.kind = ChangeKind::manual, .day = day(d), .label = label}));
    }
    std::int64_t publish(std::string version, int d) {
        return VQ_ASSERT_OK(
            insert({.kind = ChangeKind::publish, .day = day(d), .version = version}));
    }
    ChangeEventRow read(std::int64_t id) {
        auto row = VQ_ASSERT_OK(read_change_event(conn(), id));
        EXPECT_TRUE(row.has_value());
        return row.value_or(ChangeEventRow{});
    }
};

TEST_F(ChangeEvents, LabelsAndNotesAreTrimmedAndLimited) {
    const std::string l120(120, 'x');
    const std::string n1000(1000, 'n');
    struct Case {
        std::optional<std::string> label, note;
        std::string error;  // empty: stored
    } cases[] = {
        {"  new screenshots \u2003", std::nullopt, ""},
        {"  " + l120 + "  ", n1000, ""},
        {l120 + "y", std::nullopt, "invalid input: label is longer than 120 characters"},
        {"ok", n1000 + "n", "invalid input: note is longer than 1000 characters"},
        {"   ", std::nullopt, "invalid input: a marker needs a label"},
        {std::nullopt, "note", "invalid input: a marker needs a label"},
    };
    for (const auto& c : cases) {
        auto id =
            insert({.kind = ChangeKind::manual, .day = day(1), .label = c.label, .note = c.note});
        EXPECT_EQ(error_text(id), c.error);
        if (id) {
            auto row = read(*id);
            EXPECT_EQ(row.label, std::string(trim_unicode(*c.label)));
            EXPECT_EQ(row.note, c.note);
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM change_events"), 2);
    // A publish needs no label.
    EXPECT_EQ(read(publish("1.0", 2)).label, std::nullopt);
}

TEST_F(ChangeEvents, VersionsAreCutNotRefused) {
    EXPECT_EQ(clean_version(std::string(70, 'v')), std::string(64, 'v'));
    EXPECT_EQ(clean_version(" " + std::string(63, 'v') + "   tail"), std::string(63, 'v'));
    EXPECT_EQ(clean_version(" \t "), std::nullopt);
    EXPECT_EQ(clean_version(std::nullopt), std::nullopt);
}

TEST_F(ChangeEvents, FieldsAreAtomicDeduplicatedAndOrdered) {
    using F = ListingField;
    const auto id = VQ_ASSERT_OK(insert({.kind = ChangeKind::publish,
                                         .day = day(3),
                                         .fields = {
                                             {"fr", F::title, "a", "b"},
                                             {"de", F::title, "c", "d"},
                                             {"de", F::description, std::nullopt, "e"},
                                             {"fr", F::title, "a", "z"},
                                         }}));
    const auto row = read(id);
    EXPECT_EQ(row.fields, (std::vector<ChangeFieldRow>{{"de", F::description, std::nullopt, "e"},
                                                       {"de", F::title, "c", "d"},
                                                       {"fr", F::title, "a", "z"}}));
    EXPECT_EQ(row.created_at, at_ms(1000));
    EXPECT_EQ(row.updated_at, at_ms(1000));

    // A version event without a version fails on the table check: no event, no fields remain.
    auto bad = insert(
        {.kind = ChangeKind::version, .day = day(4), .fields = {{"en", F::title, "x", "y"}}});
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().is_constraint_violation());
    EXPECT_EQ(count("SELECT COUNT(*) FROM change_events"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM change_event_fields"), 3);
}

TEST_F(ChangeEvents, VersionEventsAreRecordedOncePerProject) {
    auto first = VQ_ASSERT_OK(insert_version_event(conn(), 1, " 2.0 ", day(5), at_ms(1)));
    EXPECT_TRUE(first.has_value());
    EXPECT_EQ(VQ_ASSERT_OK(insert_version_event(conn(), 1, "2.0", day(9), at_ms(2))), std::nullopt);
    EXPECT_TRUE(VQ_ASSERT_OK(insert_version_event(conn(), 2, "2.0", day(5), at_ms(1))));
    EXPECT_EQ(read(*first).day, day(5));
    EXPECT_EQ(error_text(insert_version_event(conn(), 1, "  ", day(5), at_ms(1))),
              "invalid input: version must not be empty");
}

TEST_F(ChangeEvents, PublishesGoLiveOnceUpToTheReleaseDay) {
    const auto on_time = publish("3.1", 10);
    const auto late = publish("3.1", 12);
    const auto other = publish("3.2", 10);
    EXPECT_EQ(VQ_ASSERT_OK(mark_publishes_live(conn(), 1, std::string("  "), day(11))), 0);
    EXPECT_EQ(VQ_ASSERT_OK(mark_publishes_live(conn(), 1, std::string("3.1"), day(11))), 1);
    EXPECT_EQ(VQ_ASSERT_OK(mark_publishes_live(conn(), 1, std::string("3.1"), day(11))), 0);
    EXPECT_EQ(read(on_time).live_day, day(11));
    EXPECT_EQ(read(late).live_day, std::nullopt);
    EXPECT_EQ(read(other).live_day, std::nullopt);
}

TEST_F(ChangeEvents, OnlyManualMarkersAreEditedOrDeleted) {
    const auto m = marker("old");
    const auto p = publish("1.0", 2);
    auto edited = VQ_ASSERT_OK(update_manual_change_event(conn(), m, day(7), std::string(" new "),
                                                          std::nullopt, at_ms(5000)));
    EXPECT_EQ(edited.label, "new");
    EXPECT_EQ(edited.day, day(7));
    EXPECT_EQ(edited.updated_at, at_ms(5000));
    EXPECT_EQ(edited.created_at, at_ms(1000));

    const auto before = read(p);
    EXPECT_EQ(error_text(update_manual_change_event(conn(), p, day(7), std::string("x"),
                                                    std::nullopt, at_ms(5000))),
              "marker " + std::to_string(p) + " not found");
    EXPECT_EQ(error_text(update_manual_change_event(conn(), m, day(7), std::string(" "),
                                                    std::nullopt, at_ms(5000))),
              "invalid input: a marker needs a label");
    EXPECT_EQ(read(p), before);

    EXPECT_FALSE(VQ_ASSERT_OK(delete_manual_change_event(conn(), p)));
    EXPECT_FALSE(VQ_ASSERT_OK(delete_manual_change_event(conn(), 999)));
    EXPECT_TRUE(VQ_ASSERT_OK(delete_manual_change_event(conn(), m)));
    EXPECT_EQ(VQ_ASSERT_OK(read_change_event(conn(), m)), std::nullopt);
}

TEST_F(ChangeEvents, ListIsNewestDayFirstWithEachEventsFields) {
    EXPECT_TRUE(VQ_ASSERT_OK(list_change_events(conn(), 1)).empty());
    const auto a = marker("a", 3);
    const auto b = marker("b", 5);
    const auto c = VQ_ASSERT_OK(insert({.kind = ChangeKind::listing,
                                        .day = day(3),
                                        .fields = {{"en", ListingField::subtitle, "s", "t"}}}));
    VQ_ASSERT_OK(insert({.kind = ChangeKind::manual, .day = day(9), .label = "other"}, 2));
    const auto events = VQ_ASSERT_OK(list_change_events(conn(), 1));
    std::vector<std::int64_t> ids;
    for (const auto& e : events) ids.push_back(e.id);
    ASSERT_EQ(ids, (std::vector<std::int64_t>{b, c, a}));
    EXPECT_EQ(events[1].fields.size(), 1u);
    EXPECT_TRUE(events[2].fields.empty());
}

TEST_F(ChangeEvents, UnknownStoredWordsFailTheRead) {
    const auto id = marker("m");
    ASSERT_TRUE(conn().execute_batch("PRAGMA ignore_check_constraints = ON"));
    VQ_ASSERT_OK(execute(conn(), "UPDATE change_events SET kind = 'rumour' WHERE id = ?1", id));
    auto read_back = read_change_event(conn(), id);
    ASSERT_FALSE(read_back);
    EXPECT_NE(error_text(read_back).find("unknown ChangeKind value 'rumour'"), std::string::npos);
}

}  // namespace
}  // namespace vorlaquin::storage
