// Query methods whose workflows are not built yet: they check what they can, then say so.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/checks/localize_estimate.hpp"
#include "vorlaquin/engine/queries/console_queries.hpp"
#include "vorlaquin/engine/queries/waiting_queries.hpp"

namespace vorlaquin::engine::testing {
namespace {

std::string waiting_outcome(const ApiStatus& status) {
    return status ? "<ok>" : status.error().code + ": " + status.error().message;
}

class WaitingQueriesTest : public EngineFixture {};

TEST_F(WaitingQueriesTest, ChecksComeBeforeTheMissingWorkflow) {
    const std::string project = std::to_string(add_project("Mine", "123"));
    Engine& e = *engine_;
    const struct {
        ApiStatus got;
        std::string want;
    } cases[] = {
        {get_pricing(e, false, "abc"), "invalid_input: invalid project id \"abc\""},
        {get_pricing(e, false, "999"), "not_found: project 999 not found"},
        {get_pricing(e, true, project), "unsupported: get_pricing is not available yet"},
        {get_product_pages(e, false, project),
         "unsupported: get_product_pages is not available yet"},
        {get_apple_ads(e, 14, std::nullopt, "999"), "invalid_input: Pick 7, 30 or 90 days."},
        {get_apple_ads(e, std::nullopt, std::nullopt, project),
         "unsupported: get_apple_ads is not available yet"},
        {get_ads_bids(e, std::nullopt, std::nullopt, project, "us"),
         "unsupported: get_ads_bids is not available yet"},
        {screenshots_import(e, std::nullopt, project),
         "unsupported: screenshots_import is not available yet"},
        {import_preview(e, ImportFormat::csv, "kw.csv", ""),
         "unsupported: import_preview is not available yet"},
        {console_apps(e, Store::apple), "unsupported: console_apps is not available yet"},
    };
    for (const auto& c : cases) EXPECT_EQ(waiting_outcome(c.got), c.want);
}

TEST_F(WaitingQueriesTest, NextVersionOfAPlayProjectAsksNoConsole) {
    const std::string play = std::to_string(add_project("Play", "com.a.b", Store::google));
    const auto got = next_version(*engine_, play);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, NextVersion{});
    EXPECT_EQ(next_version(*engine_, "abc").error().message, "invalid project id \"abc\"");
    const std::string apple = std::to_string(add_project("Mine", "123"));
    EXPECT_EQ(next_version(*engine_, apple).error().code, "console_not_connected");
}

TEST(LocalizeEstimatePieces, TimeCountsAndPlans) {
    EXPECT_EQ(localize_eta_seconds(LocalizeScope::all, 100, 60), 100u);
    EXPECT_EQ(localize_eta_seconds(LocalizeScope::markets, 100, 60), 160u);
    EXPECT_EQ(localize_eta_seconds(LocalizeScope::markets, 0.2, 0), 1u);

    EXPECT_EQ(count_description_translations({"en-US"}, "de-DE", "Text"), 1u);
    EXPECT_EQ(count_description_translations({"en-GB", "de-DE"}, "en-US", "Text"), 1u);
    EXPECT_EQ(count_description_translations({"de-DE"}, "en-US", "  "), 0u);
    EXPECT_TRUE(is_english_locale("EN_gb"));
    EXPECT_FALSE(is_english_locale("eng"));

    const auto plan = plan_app_store_localize_searches({"de-DE", "fr-FR"}, {"sleep"});
    EXPECT_EQ(plan.new_searches, (std::vector<std::string>{"de", "de", "de", "fr", "fr", "fr"}));
    EXPECT_EQ(plan.ai_calls, 4u);
    EXPECT_EQ(plan.parallel, 1u);
}

TEST_F(WaitingQueriesTest, NewAppStoreSearchesCostTwoForAMarketThenOne) {
    const auto plan = plan_app_store_localize_searches({"de-DE", "fr-FR"}, {"sleep"});
    const auto cost = estimate_localize_searches(*engine_, Store::apple, {}, plan.new_searches);
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->first, 0u);
    EXPECT_EQ(cost->second, 8u);
}

}  // namespace
}  // namespace vorlaquin::engine::testing
