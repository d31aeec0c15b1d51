#include <gtest/gtest.h>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/changes.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/storage/change_events.hpp"

namespace vorlaquin::engine {
namespace {

using namespace std::chrono;
using storage::ChangeEventRow;
using storage::ChangeKind;
using testing::fails_with;

Day day_of(std::string_view text) {
    return parse_day(text).value();
}

class MarkerCommandsTest : public testing::CommandsFixture {
  protected:
    void SetUp() override {
        CommandsFixture::SetUp();
        project_ = add_project("Notes", "1");
        state_changes();  // start with no events
    }
    // Noon UTC of `day`; the fixture's local time is UTC.
    void set_today(std::string_view day) { clock_->set_now(day_start(day_of(day)) + hours(12)); }

    HandlerResult run(Action action, CommandOrigin origin = CommandOrigin::agent) {
        auto status = run_action(*engine_, action, origin);
        if (!status) return unexpected(status.error());
        return changed({});
    }
    ChangeAdd add(std::string day, std::string label = "New screenshots",
                  std::optional<std::string> note = std::nullopt) {
        return ChangeAdd{std::to_string(project_), std::move(day), std::move(label),
                         std::move(note)};
    }
    std::vector<ChangeEventRow> events() {
        return db(
            [&](storage::Connection& conn) { return storage::list_change_events(conn, project_); });
    }
    std::int64_t version_event() {
        return db([&](storage::Connection& conn) {
                   return storage::insert_version_event(conn, project_, "1.2", day_of("2024-01-05"),
                                                        clock_->now());
               })
            .value();
    }

    std::int64_t project_ = 0;
};

TEST_F(MarkerCommandsTest, AddChecksTheDayAndTheTextsAndStoresNothingWhenRefused) {
    set_today("2024-02-29");
    struct Case {
        ChangeAdd command;
        std::optional<std::string> refusal;  // none: stored
    };
    const std::string long_label(121, 'x');
    const Case cases[] = {
        {add(" 2024-02-10 "), std::nullopt},
        {add("2024-02-29"), std::nullopt},
        {add("2024-03-01"), "a marker can't be in the future"},
        {add("2021-02-28"), std::nullopt},
        {add("2021-02-27"), "a marker can go back at most 3 years"},
        {add("2024-5-1x"), "'2024-5-1x' is not a date (use YYYY-MM-DD)"},
        {add(" 2024-02-30 "), "' 2024-02-30 ' is not a date (use YYYY-MM-DD)"},
        {add("2024-02-10", long_label), "label is longer than 120 characters"},
        {add("2024-02-10", std::string(120, 'y')), std::nullopt},
        {add("2024-02-10", "   "), "a marker needs a label"},
        {add("2024-02-10", "Icon", std::string(1001, 'n')), "note is longer than 1000 characters"},
    };
    std::size_t stored = 0;
    for (const auto& c : cases) {
        const auto got = run(c.command);
        if (c.refusal) {
            EXPECT_TRUE(fails_with(got, {"invalid_input", *c.refusal})) << c.command.day;
            EXPECT_TRUE(state_changes().empty()) << c.command.day;
        } else {
            ASSERT_TRUE(got) << c.command.day << ": " << got.error().message;
            ++stored;
            EXPECT_EQ(state_changes(), (std::vector<std::optional<std::vector<std::int64_t>>>{
                                           std::vector<std::int64_t>{project_}}));
        }
        EXPECT_EQ(events().size(), stored) << c.command.day;
    }
    std::size_t tenth = 0;
    for (const auto& event : events()) tenth += event.day == day_of("2024-02-10") ? 1 : 0;
    EXPECT_EQ(tenth, 2u) << "the day with blanks is stored without them";
}

TEST_F(MarkerCommandsTest, AMarkerIsStoredTrimmedWithABlankNoteAsNull) {
    set_today("2024-03-31");
    ASSERT_TRUE(run(add("2021-03-31", "  Icon refresh  ", "   ")));
    const auto stored = events();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, ChangeKind::manual);
    EXPECT_EQ(stored[0].day, day_of("2021-03-31"));
    EXPECT_EQ(stored[0].label, "Icon refresh");
    EXPECT_EQ(stored[0].note, std::nullopt);
    EXPECT_EQ(stored[0].version, std::nullopt);
    EXPECT_EQ(stored[0].created_at, clock_->now());
    EXPECT_EQ(stored[0].updated_at, clock_->now());
    EXPECT_TRUE(stored[0].fields.empty());
}

TEST_F(MarkerCommandsTest, AddNeedsAnExistingProject) {
    EXPECT_TRUE(fails_with(run(ChangeAdd{"abc", "2023-11-01", "x", std::nullopt}),
                           {"invalid_input", "invalid project id \"abc\""}));
    EXPECT_TRUE(fails_with(run(ChangeAdd{"999", "2023-11-01", "x", std::nullopt}),
                           {"not_found", "project 999 not found"}));
    EXPECT_TRUE(events().empty());
}

TEST_F(MarkerCommandsTest, UpdateReplacesDayLabelAndNoteAndRemoveDeletes) {
    set_today("2024-02-29");
    ASSERT_TRUE(run(add("2024-02-01", "Old", "first")));
    const ChangeEventRow before = events().front();
    const std::string id = std::to_string(before.id);
    state_changes();

    clock_->advance(minutes(5));
    ASSERT_TRUE(run(ChangeUpdate{id, "2024-02-02", " New ", " "}));
    const ChangeEventRow after = events().front();
    EXPECT_EQ(after.day, day_of("2024-02-02"));
    EXPECT_EQ(after.label, "New");
    EXPECT_EQ(after.note, std::nullopt);
    EXPECT_EQ(after.created_at, before.created_at);
    EXPECT_EQ(after.updated_at, clock_->now());
    EXPECT_TRUE(fails_with(run(ChangeUpdate{id, "2024-03-01", "New", std::nullopt}),
                           {"invalid_input", "a marker can't be in the future"}));

    ASSERT_TRUE(run(ChangeRemove{id}));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(state_changes().size(), 2u);
    EXPECT_TRUE(fails_with(run(ChangeRemove{id}), {"not_found", "marker " + id + " not found"}));
}

TEST_F(MarkerCommandsTest, TheSystemsOwnEventsAndBadIdsAreNoMarkers) {
    set_today("2024-02-29");
    const std::int64_t version = version_event();
    const std::string id = std::to_string(version);
    const auto before = events();
    const testing::ExpectedError expected{"not_found", "marker " + id + " not found"};
    EXPECT_TRUE(fails_with(run(ChangeUpdate{id, "2024-02-01", "Mine", std::nullopt}), expected));
    EXPECT_TRUE(fails_with(run(ChangeRemove{id}), expected));
    EXPECT_EQ(events(), before);
    for (const Action& bad : {Action(ChangeUpdate{"abc", "2024-02-01", "x", std::nullopt}),
                              Action(ChangeRemove{"abc"})}) {
        EXPECT_TRUE(fails_with(run(bad), {"invalid_input", "invalid marker id \"abc\""}));
    }
    EXPECT_TRUE(state_changes().empty());
}

// Today is the local date: east of UTC the new day starts before UTC midnight.
class MarkerLocalDayTest : public MarkerCommandsTest {
  protected:
    void configure(EngineConfig& config) override { config.utc_offset_override = 9 * 3600; }
};

TEST_F(MarkerLocalDayTest, TodayIsTheLocalDate) {
    clock_->set_now(day_start(day_of("2024-02-29")) + hours(22));  // 07:00 on 1 March locally
    EXPECT_TRUE(run(add("2024-03-01")));
    EXPECT_TRUE(
        fails_with(run(add("2024-03-02")), {"invalid_input", "a marker can't be in the future"}));
    EXPECT_EQ(parse_marker_day(*engine_, "2021-03-01"), day_of("2021-03-01"));
    EXPECT_FALSE(parse_marker_day(*engine_, "2021-02-28"));
}

}  // namespace
}  // namespace vorlaquin::engine
