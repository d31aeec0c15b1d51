// The localization estimate over the optimizer document, and the locale choices it shares with
// the localization: target locales per scope, locale targets and batches of at most eight.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/check_estimate.hpp"
#include "vorlaquin/engine/checks/localize_estimate.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/locale_targets.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine::testing {
namespace {

std::vector<LocaleTarget> estimate_targets(Store store, const std::vector<std::string>& locales) {
    std::vector<LocaleTarget> targets;
    for (const auto& locale : locales) {
        auto target = locale_target(store, locale);
        EXPECT_TRUE(target) << locale;
        if (target) targets.push_back(*target);
    }
    return targets;
}

std::vector<std::vector<std::string>> batch_locales(
    const std::vector<std::vector<LocaleTarget>>& plan) {
    std::vector<std::vector<std::string>> out;
    for (const auto& batch : plan) {
        out.emplace_back();
        for (const auto& target : batch) out.back().push_back(target.locale);
    }
    return out;
}

class LocalizeEstimateTest : public FakeStoreFixture {
  protected:
    void set_core_phrases(std::int64_t project, std::vector<std::string> phrases) {
        const auto saved = update_optimizer_doc(*engine, project, [&](OptimizerDoc& doc) {
            doc.state.core_phrases = phrases;
            return ApiStatus{};
        });
        ASSERT_TRUE(saved) << saved.error().message;
    }
    void store_listing(std::int64_t project, const std::string& locale) {
        db([&](storage::Connection& conn) {
            storage::ListingCopy copy;
            copy.locale = locale;
            copy.title = "Stored";
            return storage::upsert_listing(conn, project, copy, storage::ListingSource::public_page,
                                           clock->now());
        });
    }
};

TEST_F(LocalizeEstimateTest, AnAppStoreProjectsMarketsWithOneCorePhrase) {
    const std::int64_t project = add_tracked_project(Store::apple, {"us", "de", "fr"}, {"sleep"});
    set_core_phrases(project, {"  Sleep   Sounds "});
    store_listing(project, "DE-de");

    const auto got = estimate_localization(*engine, std::to_string(project), std::nullopt);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->scope, LocalizeScope::markets);
    EXPECT_EQ(got->locales, 2u);      // de-DE and fr-FR; en-US is the main locale
    EXPECT_EQ(got->new_locales, 1u);  // a stored DE-de counts for de-DE
    EXPECT_EQ(got->phrases, 6u);
    EXPECT_EQ(got->cached, 0u);
    EXPECT_EQ(got->requests, 8u);
    EXPECT_EQ(got->ai_calls, 4u);
    EXPECT_EQ(got->parallel, 1u);
    const double check_seconds =
        8 * std::chrono::duration<double>(request_seconds(*engine, Store::apple)).count();
    EXPECT_EQ(got->eta_seconds, localize_eta_seconds(LocalizeScope::markets, check_seconds, 80));

    nlohmann::ordered_json j = *got;
    EXPECT_EQ(j["projectId"], std::to_string(project));
    EXPECT_EQ(j["scope"], "markets");
    EXPECT_EQ(j["newLocales"], 1);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(LocalizeEstimateTest, ScopeAllTakesTheStoresWholeTableAndNoPhrasesUseAPlaceholder) {
    const std::int64_t project = add_tracked_project(Store::apple, {"us"}, {"sleep"});
    const auto got = estimate_localization(*engine, std::to_string(project), LocalizeScope::all);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->locales, 49u);
    EXPECT_EQ(got->new_locales, 49u);
    EXPECT_EQ(got->ai_calls, 98u);
    // Every locale searches the placeholder "core phrase" three times in its market.
    EXPECT_EQ(got->phrases, 147u);
}

TEST_F(LocalizeEstimateTest, BadProjectsFailBeforeAnythingIsRead) {
    EXPECT_EQ(estimate_localization(*engine, "abc", std::nullopt).error().code,
              codes::invalid_input);
    EXPECT_EQ(estimate_localization(*engine, "999", std::nullopt).error().code, codes::not_found);
}

TEST(LocalizePlayPlan, ExistingPairsNewSearchesAndBatchCalls) {
    const auto plan =
        plan_localize_searches(Store::google, {"en-GB", "de-DE", "xx-XX"}, {"sleep"}, 3);
    const std::vector<std::pair<std::string, std::string>> existing = {{"de", "sleep"},
                                                                       {"gb", "sleep"}};
    EXPECT_EQ(plan.existing, existing);
    EXPECT_EQ(plan.new_searches, std::vector<std::string>{"de"});
    EXPECT_EQ(plan.ai_calls, 3u);  // two targets, one batch with a German one
    EXPECT_EQ(plan.parallel, 3u);

    const auto english = plan_localize_searches(Store::google, {"en-GB", "en-AU"}, {"a", "b"}, 1);
    EXPECT_EQ(english.existing.size(), 4u);
    EXPECT_TRUE(english.new_searches.empty());
    EXPECT_EQ(english.ai_calls, 2u);  // no batch needs a translation
}

TEST(LocaleTargets, ExplicitAllAndLookups) {
    EXPECT_EQ(clean_locale_list({" fr-FR ", "FR-fr", "", "en-US"}, "en-us"),
              std::vector<std::string>{"fr-FR"});
    EXPECT_TRUE(clean_locale_list({"  ", "EN-US"}, "en-US").empty());

    const auto gb = locale_target(Store::apple, "en_GB");
    ASSERT_TRUE(gb);
    EXPECT_EQ(gb->locale, "en_GB");
    EXPECT_EQ(gb->listing_locale, "en_GB");
    EXPECT_EQ(gb->country, "gb");
    EXPECT_TRUE(gb->english);
    EXPECT_FALSE(locale_target(Store::apple, "es-419"));
}

TEST(LocaleBatches, NoTwoOfOneMarketAndAtMostEight) {
    const auto shared = plan_localize_batches(
        estimate_targets(Store::google, {"en-US", "es-US", "de-DE", "fr-FR"}));
    const std::vector<std::vector<std::string>> want = {{"en-US", "de-DE"}, {"es-US", "fr-FR"}};
    EXPECT_EQ(batch_locales(shared), want);

    const auto nine = plan_localize_batches(estimate_targets(
        Store::google,
        {"de-DE", "fr-FR", "it-IT", "ja-JP", "ko-KR", "nl-NL", "pl-PL", "ru-RU", "sv-SE"}));
    ASSERT_EQ(nine.size(), 2u);
    EXPECT_EQ(nine[0].size(), 5u);
    EXPECT_EQ(nine[1].size(), 4u);
    EXPECT_EQ(nine[0][1].locale, "it-IT");
    EXPECT_TRUE(plan_localize_batches({}).empty());
}

class LocaleTargetsTest : public FakeStoreFixture {};

TEST_F(LocaleTargetsTest, EachSourceDecidesAlone) {
    const std::int64_t project = add_tracked_project(Store::google, {"us", "de", "zz", "at"}, {});
    const auto explicit_only = localize_target_locales(*engine, project, Store::google, "en-US",
                                                       std::vector<std::string>{" en-US "}, true);
    ASSERT_TRUE(explicit_only);
    EXPECT_TRUE(explicit_only->empty());

    const auto all = localize_target_locales(*engine, project, Store::google, "en-US",
                                             std::vector<std::string>{}, true);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 47u);

    // us is the main locale, zz has no market, at shares de's German.
    const auto markets =
        localize_target_locales(*engine, project, Store::google, "en-US", std::nullopt, false);
    ASSERT_TRUE(markets);
    EXPECT_EQ(*markets, std::vector<std::string>{"de-DE"});
}

}  // namespace
}  // namespace vorlaquin::engine::testing
