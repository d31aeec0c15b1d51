#include <gtest/gtest.h>

#include "commands_fixture.hpp"
#include "vorlaquin/engine/commands/checks.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"

namespace vorlaquin::engine {
namespace {

using storage::ProjectKind;
using tasks::Check;
using tasks::Popularity;
using tasks::SearchTerms;
using testing::fails_with;

class CheckCommandsTest : public testing::CommandsFixture {
  protected:
    template <class Command>
    HandlerResult run(const Command& command) {
        return run_command(*engine_, command);
    }
    static ChangedProjects only(std::int64_t id) { return std::vector<std::int64_t>{id}; }
};

TEST_F(CheckCommandsTest, CheckRunQueuesOneManualCheckAsAsked) {
    const auto id = add_project_of(ProjectKind::mine, Store::apple, "1", "Notes", {"us", "de"});
    const auto pid = std::to_string(id);
    EXPECT_EQ(*run(CheckRun{pid, std::nullopt, std::nullopt}), only(id));
    expect_queued({JobTask{Check{id, std::nullopt, false}}});

    ASSERT_TRUE(run(CheckRun{" " + pid, std::vector<std::string>{}, true}).has_value());
    const auto tasks = queued_tasks();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(std::count(tasks.begin(), tasks.end(),
                         JobTask{Check{id, std::vector<std::string>{}, true}}),
              1);
}

TEST_F(CheckCommandsTest, EveryCommandNeedsAProject) {
    using CheckCommand = std::variant<CheckRun, SearchTermsRefresh, PopularityFetch>;
    for (const CheckCommand& command : {CheckCommand{CheckRun{"abc", std::nullopt, std::nullopt}},
                                        CheckCommand{SearchTermsRefresh{"abc", std::nullopt}},
                                        CheckCommand{PopularityFetch{"abc", std::nullopt}}}) {
        EXPECT_TRUE(fails_with(run(command), {"invalid_input", "invalid project id \"abc\""}));
    }
    for (const CheckCommand& command : {CheckCommand{CheckRun{"9", std::nullopt, std::nullopt}},
                                        CheckCommand{SearchTermsRefresh{"9", 7u}},
                                        CheckCommand{PopularityFetch{"9", std::nullopt}}}) {
        EXPECT_TRUE(fails_with(run(command), {"not_found", "project 9 not found"}));
    }
    EXPECT_TRUE(queued_tasks().empty());
}

TEST_F(CheckCommandsTest, SearchTermsRefusalsComeInOrderAndQueueNothing) {
    const std::string app_store_only =
        "Apple Ads search terms are only available for App Store apps.";
    const std::string own_apps =
        "Search terms come from your own Apple Ads campaigns, so they are only shown for your own "
        "apps.";
    const std::string no_id =
        "This app has no App Store id yet, so its Apple Ads campaigns can't be found.";
    struct Case {
        std::int64_t project;
        std::optional<std::uint32_t> days;
        std::string message;
    };
    const Case cases[] = {
        {add_project_of(ProjectKind::competitor, Store::google, "com.a.b", "Play rival"), 7u,
         app_store_only},
        {add_project_of(ProjectKind::competitor, Store::apple, "2", "Rival"), 7u, own_apps},
        {add_idea(), 7u, own_apps},
        {add_project_of(ProjectKind::mine, Store::apple, "12a", "Lettered"), 7u, no_id},
        {add_project_of(ProjectKind::mine, Store::apple, " ", "Blank"), 7u, no_id},
        {add_project_of(ProjectKind::mine, Store::apple, "3", "Fine"), 14u,
         "Pick 7, 30 or 90 days."},
        {add_project_of(ProjectKind::mine, Store::apple, "4", "Zero"), 0u,
         "Pick 7, 30 or 90 days."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(fails_with(run(SearchTermsRefresh{std::to_string(c.project), c.days}),
                               {"invalid_input", c.message}))
            << c.message;
    }
    EXPECT_TRUE(queued_tasks().empty());
}

TEST_F(CheckCommandsTest, SearchTermsRefreshQueuesOnceWhileOneIsWaiting) {
    const auto id = add_project_of(ProjectKind::mine, Store::apple, " 123 ", "Notes");
    const auto other = add_project_of(ProjectKind::mine, Store::apple, "124", "Other");
    EXPECT_EQ(*run(SearchTermsRefresh{std::to_string(id), std::nullopt}), only(id));
    EXPECT_EQ(*run(SearchTermsRefresh{std::to_string(id), 90u}), only(id));
    ASSERT_TRUE(run(PopularityFetch{std::to_string(other), std::nullopt}).has_value());
    ASSERT_TRUE(run(SearchTermsRefresh{std::to_string(other), 7u}).has_value());
    const auto tasks = queued_tasks();
    ASSERT_EQ(tasks.size(), 3u);
    for (const JobTask& expected : {JobTask{SearchTerms{id, 30}}, JobTask{SearchTerms{other, 7}},
                                    JobTask{Popularity{other, std::nullopt}}}) {
        EXPECT_EQ(std::count(tasks.begin(), tasks.end(), expected), 1);
    }
}

TEST_F(CheckCommandsTest, SearchTermsWindows) {
    EXPECT_EQ(check_search_terms_window(std::nullopt), 30u);
    for (std::uint32_t days : {7u, 30u, 90u}) EXPECT_EQ(check_search_terms_window(days), days);
    for (std::uint32_t days : {1u, 31u, 365u}) {
        EXPECT_EQ(check_search_terms_window(days).error().message, "Pick 7, 30 or 90 days.");
    }
}

TEST_F(CheckCommandsTest, PopularityFetchIsQueuedForAnyKindOfProject) {
    const auto idea = add_idea();
    const std::vector<std::string> markets{"us"};
    EXPECT_EQ(*run(PopularityFetch{std::to_string(idea), markets}), only(idea));
    ASSERT_TRUE(run(PopularityFetch{std::to_string(idea), markets}).has_value());
    expect_queued({JobTask{Popularity{idea, markets}}, JobTask{Popularity{idea, markets}}});
}

}  // namespace
}  // namespace vorlaquin::engine
