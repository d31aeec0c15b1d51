// The optimizer's localization run with scripted keyword and drafting steps: the fast mode's
// batches and English targets, the closing summary of failed locales, and a batch error that stops
// the batches still running before the run ends.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/localize_run.hpp"
#include "vorlaquin/rules/store_locales.hpp"

namespace vorlaquin::engine::testing {
namespace {

class LocalizeRunTest : public FakeStoreFixture {
  protected:
    std::int64_t project = 0;
    std::mutex calls_mutex;
    std::vector<std::vector<std::string>> keyword_calls;  // the markets of each request
    std::map<std::string, std::vector<CandidateSet>> written;

    void SetUp() override {
        FakeStoreFixture::SetUp();
        project = add_tracked_project(Store::apple, {"us"}, {});
        ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
            ListingOption option;
            option.id = "opt-1";
            option.listing = {"en-US",      "Lumo",       "Photo editor", "photo,editor",
                              std::nullopt, std::nullopt, std::nullopt};
            doc.state.options = {option};
            doc.state.chosen_option_id = "opt-1";
            doc.state.main_locale = "en-US";
            doc.state.core_phrases = {"Photo Editor", "collage"};
            doc.state.step = OptimizerStep::chosen;
            return {};
        }));
    }

    // Localizes every phrase as "<country> <phrase>" and writes a ready draft, failing the
    // locales listed in `failing`.
    LocalizeRunSteps scripted(std::set<std::string> failing = {}) {
        LocalizeRunSteps steps;
        steps.parallel = 3;
        steps.localize_keywords = [this](const JobContext&, const ai::KeywordLocalizeBatch& batch)
            -> Result<ai::LocalizeBatchResult, ai::AiError> {
            ai::LocalizeBatchResult out;
            std::vector<std::string> countries;
            for (const auto& market : batch.markets) {
                countries.push_back(market.country);
                for (const auto& phrase : batch.phrases) {
                    out.rows.push_back({phrase, market.country, market.country + " " + phrase});
                }
            }
            const std::lock_guard lock(calls_mutex);
            keyword_calls.push_back(countries);
            return out;
        };
        steps.write_locale = [this, failing](const JobContext&, const LocaleTarget& target,
                                             const std::vector<CandidateSet>& sets,
                                             bool) -> ApiResult<LocaleDraft> {
            {
                const std::lock_guard lock(calls_mutex);
                written[target.locale] = sets;
            }
            if (failing.contains(target.locale)) return unexpected(api_error("ai_error", "busy"));
            LocaleDraft draft;
            draft.locale = target.locale;
            draft.market = target.country;
            draft.listing.locale = target.locale;
            draft.status = LocaleStatus::ready;
            return draft;
        };
        return steps;
    }

    ApiStatus run(const tasks::OptimizerLocalize& task, const LocalizeRunSteps& steps,
                  std::stop_token token = {}) {
        const JobContext ctx(*engine, std::nullopt, std::move(token), project);
        return run_optimizer_localize(*engine, ctx, task, steps);
    }

    OptimizerState stored() {
        auto doc = load_optimizer_doc(*engine, project);
        EXPECT_TRUE(doc) << doc.error().message;
        return doc ? doc->state : OptimizerState{};
    }
};

tasks::OptimizerLocalize fast_task(std::int64_t project, std::optional<tasks::Texts> locales) {
    tasks::OptimizerLocalize task;
    task.project_id = project;
    task.locales = std::move(locales);
    task.scope = LocalizeScope::all;
    return task;
}

TEST_F(LocalizeRunTest, FastModeOverTheWholeStoreKeepsMarketsApartAndEnglishLocal) {
    ASSERT_TRUE(run(fast_task(project, std::nullopt), scripted()));
    EXPECT_FALSE(keyword_calls.empty());
    for (const auto& countries : keyword_calls) {
        EXPECT_LE(std::count(countries.begin(), countries.end(), "in"), 1);
        for (const auto& country : countries) {
            EXPECT_NE(country, "gb") << "English targets send no keyword request";
        }
    }
    ASSERT_TRUE(written.contains("en-GB"));
    EXPECT_EQ(written["en-GB"][0].candidates, (std::vector<std::string>{"photo editor"}));
    EXPECT_EQ(written["de-DE"][0].source, "Photo Editor");
    EXPECT_EQ(written["de-DE"][0].candidates,
              (std::vector<std::string>{"de photo editor", "photo editor"}));
    const OptimizerState state = stored();
    EXPECT_EQ(state.step, OptimizerStep::ready);
    EXPECT_TRUE(state.failed_locales.empty());
    EXPECT_FALSE(state.last_error);
    EXPECT_TRUE(std::all_of(state.locales.begin(), state.locales.end(),
                            [](const LocaleDraft& d) { return d.status == LocaleStatus::ready; }));
}

TEST_F(LocalizeRunTest, FailedLocalesAreSummedUpAndOnlyAllFailingFailsTheJob) {
    struct Case {
        std::set<std::string> failing;
        bool ok;
        OptimizerStep step;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {{"fr-FR"}, true, OptimizerStep::ready,
         "1 of 3 languages could not be written: fr-FR (busy)"},
        {{"de-DE", "fr-FR"}, false, OptimizerStep::chosen,
         "3 of 3 languages could not be written: xx-YY (no test market for locale \"xx-YY\"); "
         "de-DE (busy); fr-FR (busy)"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
            doc.state.locales.clear();
            doc.state.failed_locales = {{"FR-fr", "earlier"}, {"fr-fr", "older"}};
            return {};
        }));
        const tasks::Texts locales = c.failing.size() == 1 ? tasks::Texts{"de-DE", "fr-FR", "it"}
                                                    : tasks::Texts{"xx-YY", "de-DE", "fr-FR"};
        const auto result = run(fast_task(project, locales), scripted(c.failing));
        EXPECT_EQ(result.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(result.error(), api_error("ai_error", c.summary));
        }
        const OptimizerState state = stored();
        EXPECT_EQ(state.step, c.step);
        ASSERT_TRUE(state.last_error);
        EXPECT_EQ(state.last_error->kind, OptimizerRunKind::localize);
        EXPECT_EQ(state.last_error->message, c.summary);
        const auto french = std::count_if(state.failed_locales.begin(), state.failed_locales.end(),
                                          [](const LocaleFailure& f) { return f.locale == "fr-FR"; });
        EXPECT_EQ(french, 1) << "older entries of the locale were replaced";
        EXPECT_EQ(state.failed_locales.size(), c.ok ? 1u : 3u);
    }
}

TEST_F(LocalizeRunTest, TargetsOfTheFullModeAndARemainingRunWithNothingLeft) {
    LocalizeRunSteps steps = scripted();
    steps.candidates = [](const JobContext&, const LocaleTarget& target)
        -> ApiResult<std::vector<CandidateSet>> {
        return std::vector<CandidateSet>{{"Photo Editor", {" Foto  Editor ", target.country}}};
    };
    tasks::OptimizerLocalize task;
    task.project_id = project;
    task.locales = tasks::Texts{" EN-us ", ""};
    EXPECT_EQ(run(task, steps).error(),
              api_error("invalid_input",
                        "pick at least one locale other than the main listing locale"));

    task.locales = tasks::Texts{"xx-YY", "de-DE"};
    ASSERT_TRUE(run(task, steps));
    EXPECT_EQ(written["de-DE"][0].candidates, (std::vector<std::string>{"foto editor", "de"}));
    EXPECT_FALSE(written.contains("xx-YY"));
    EXPECT_EQ(stored().failed_locales.at(0).reason, "no test market for locale \"xx-YY\"");

    written.clear();
    task.locales = tasks::Texts{"de-DE"};
    task.remaining = true;
    EXPECT_EQ(run(task, steps).error().message,
              "1 of 1 languages could not be written: xx-YY (no test market for locale \"xx-YY\")")
        << "the failed locale is tried again, the ready one is not";
    EXPECT_EQ(written.size(), 0u);

    ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
        doc.state.failed_locales.clear();
        std::erase_if(doc.state.locales,
                      [](const LocaleDraft& d) { return d.status == LocaleStatus::pending; });
        return {};
    }));
    const auto before = load_optimizer_doc(*engine, project);
    ASSERT_TRUE(before);
    EXPECT_TRUE(run(task, steps));
    EXPECT_EQ(written.size(), 0u);
    EXPECT_EQ(stored().step, before->state.step) << "nothing left changes nothing";
}

TEST_F(LocalizeRunTest, MissingLocalPhrasesWarnOrFailTheLocale) {
    LocalizeRunSteps steps = scripted();
    steps.localize_keywords = [](const JobContext&, const ai::KeywordLocalizeBatch& batch)
        -> Result<ai::LocalizeBatchResult, ai::AiError> {
        ai::LocalizeBatchResult out;
        for (const auto& market : batch.markets) {
            if (market.country == "de") {
                out.failures.push_back({"collage", "DE", " too long. "});
                out.rows.push_back({"Photo Editor", "de", "Foto Editor"});
            } else {
                out.failures.push_back({"Photo Editor", market.country, "blocked."});
                out.failures.push_back({"collage", market.country, "slow"});
            }
        }
        return out;
    };
    const JobContext ctx(*engine, std::nullopt, std::stop_token{}, project);
    ASSERT_TRUE(run_optimizer_localize(*engine, ctx, fast_task(project, tasks::Texts{"de-DE", "fr-FR"}),
                                       steps));
    EXPECT_EQ(job_warning(ctx),
              "de-DE: no local phrase for 1 of 2 core phrases (too long); only the original "
              "phrase was measured for those.");
    EXPECT_EQ(written["de-DE"][1].candidates, (std::vector<std::string>{"collage"}));
    EXPECT_FALSE(written.contains("fr-FR"));
    ASSERT_EQ(stored().failed_locales.size(), 1u);
    EXPECT_EQ(stored().failed_locales[0].reason, "blocked.");
}

TEST_F(LocalizeRunTest, ABatchErrorStopsTheOtherBatchesBeforeTheRunEnds) {
    // Two locales of one market land in two batches.
    tasks::Texts shared;
    for (const auto locale : rules::store_listing_locales(Store::apple)) {
        const auto target = locale_target(Store::apple, locale);
        if (target && target->country == "in" && !target->english && shared.size() < 2) {
            shared.emplace_back(locale);
        }
    }
    ASSERT_EQ(shared.size(), 2u);
    LocalizeRunSteps steps = scripted();
    std::mutex mutex;
    std::condition_variable_any started;
    int running = 0;
    std::atomic<bool> waiter_done{false};
    std::atomic<bool> first{true};
    steps.localize_keywords = [&](const JobContext& batch_ctx, const ai::KeywordLocalizeBatch&)
        -> Result<ai::LocalizeBatchResult, ai::AiError> {
        std::unique_lock lock(mutex);
        ++running;
        started.notify_all();
        if (first.exchange(false)) {
            // The other batch waits until it is stopped, like an AI call in flight.
            std::stop_token token = batch_ctx.token();
            started.wait(lock, token, [] { return false; });
            waiter_done = true;
            return ai::LocalizeBatchResult{};
        }
        started.wait(lock, [&] { return running == 2; });
        ai::AiError error;
        error.kind = ai::AiErrorKind::cancelled;
        return unexpected(error);
    };
    const auto result = run(fast_task(project, shared), steps);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "cancelled");
    EXPECT_TRUE(waiter_done) << "the batch in flight ended before the run";
    EXPECT_TRUE(written.empty()) << "no draft was written after the error";
}

}  // namespace
}  // namespace vorlaquin::engine::testing
