#include "vorlaquin/engine/optimizer/localize_run.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/localize_inputs.hpp"
#include "vorlaquin/engine/optimizer/localize_store.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/rules/action_key.hpp"

namespace vorlaquin::engine {
namespace {

ApiError no_market_error(std::string_view locale) {
    return api_error(codes::invalid_input, "no test market for locale \"" + std::string(locale) + "\"");
}

ApiError not_available(std::string_view what) {
    return api_error(codes::unsupported, std::string(what) + " is not available yet");
}

// "a; b" of the misses' reasons, each trimmed of spaces and trailing periods, sorted, once each.
std::string miss_reasons(const std::vector<const ai::LocalizeFailure*>& misses) {
    std::vector<std::string> reasons;
    for (const auto* miss : misses) {
        std::string reason(trim_unicode(miss->message));
        while (!reason.empty() && reason.back() == '.') reason.pop_back();
        reasons.push_back(std::move(reason));
    }
    std::sort(reasons.begin(), reasons.end());
    reasons.erase(std::unique(reasons.begin(), reasons.end()), reasons.end());
    std::string out;
    for (const auto& reason : reasons) out += (out.empty() ? "" : "; ") + reason;
    return out;
}

// One batch of the fast mode. Gives an error only when the whole run has to end.
ApiStatus localize_batch(LocalizeRunContext& run, const JobContext& batch_ctx,
                         const LocalizeRunSteps& steps, const std::vector<std::string>& core,
                         const std::vector<LocaleTarget>& batch) {
    ai::LocalizeBatchResult found;
    std::vector<ai::MarketSearch> markets;
    for (const auto& target : batch) {
        if (target.english) {
            for (const auto& phrase : core) {
                found.rows.push_back({phrase, target.country, rules::normalize_phrase(phrase)});
            }
        } else {
            markets.push_back(ai::market_search_language(*target.market));
        }
    }
    std::optional<ApiError> keyword_error;
    for (const auto& pair : ai::plan_keyword_localize_batches(core, markets)) {
        if (batch_ctx.stop_requested()) return unexpected(api_error(codes::cancelled, std::string(kStoppedMessage)));
        auto result = steps.localize_keywords(batch_ctx, pair);
        if (!result) {
            keyword_error = ai_error_to_api(result.error());
            break;
        }
        found = ai::merge_localize_halves(std::move(found), std::move(*result));
    }
    if (keyword_error) {
        if (keyword_error->code == codes::cancelled) return unexpected(*keyword_error);
        for (const auto& target : batch) VQ_TRY(store_locale_result(run, target.locale, *keyword_error));
        return {};
    }
    for (const auto& target : batch) {
        if (batch_ctx.stop_requested()) return unexpected(api_error(codes::cancelled, std::string(kStoppedMessage)));
        const auto misses = failures_for_country(target.country, found.failures);
        if (!target.english && !misses.empty() && misses.size() >= core.size()) {
            VQ_TRY(store_locale_result(run, target.locale,
                                       api_error("ai_error", misses.front()->message)));
            continue;
        }
        if (!misses.empty()) {
            VQ_TRY(job_warn(run.job, target.locale + ": no local phrase for " +
                                         std::to_string(misses.size()) + " of " +
                                         std::to_string(core.size()) + " core phrases (" +
                                         miss_reasons(misses) +
                                         "); only the original phrase was measured for those."));
        }
        auto draft = steps.write_locale(batch_ctx, target, fast_candidate_sets(core, target, found.rows),
                                        true);
        if (batch_ctx.stop_requested()) return unexpected(api_error(codes::cancelled, std::string(kStoppedMessage)));
        if (draft) {
            VQ_TRY(store_locale_result(run, target.locale, std::move(*draft)));
        } else {
            VQ_TRY(store_locale_result(run, target.locale, draft.error()));
        }
    }
    return {};
}

// Runs the batches, at most `parallel` at once. The first batch error stops the others (their
// AI calls see the stop through their context) and is given back once every batch has ended.
ApiStatus run_batches(LocalizeRunContext& run, const JobContext& ctx, const LocalizeRunSteps& steps,
                      const std::vector<std::string>& core,
                      const std::vector<std::vector<LocaleTarget>>& batches) {
    std::stop_source batch_stop;
    const std::stop_callback follow_job(ctx.token(), [&batch_stop] { batch_stop.request_stop(); });
    const JobContext batch_ctx(ctx.engine(), ctx.job_id(), batch_stop.get_token(), ctx.project_id());
    std::atomic<std::size_t> next{0};
    std::mutex error_mutex;
    std::optional<ApiError> first_error;
    const auto worker = [&] {
        for (std::size_t i = next++; i < batches.size() && !batch_stop.stop_requested(); i = next++) {
            auto status = localize_batch(run, batch_ctx, steps, core, batches[i]);
            if (!status) {
                {
                    const std::lock_guard lock(error_mutex);
                    if (!first_error) first_error = status.error();
                }
                batch_stop.request_stop();
            }
        }
    };
    {
        const std::size_t width =
            std::min<std::size_t>(std::max<std::uint32_t>(steps.parallel, 1), batches.size());
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < width; ++i) workers.emplace_back(worker);
    }  // every batch has ended here
    if (first_error) return unexpected(*first_error);
    if (ctx.stop_requested()) return unexpected(api_error(codes::cancelled, std::string(kStoppedMessage)));
    return {};
}

ApiStatus run_full_mode(LocalizeRunContext& run, Store store, const LocalizeRunSteps& steps,
                        const std::vector<std::string>& targets) {
    for (const auto& locale : targets) {
        const auto target = locale_target(store, locale);
        if (!target) {
            VQ_TRY(store_locale_result(run, locale, no_market_error(locale)));
            continue;
        }
        auto sets = steps.candidates(run.job, *target);
        if (!sets) {
            VQ_TRY(store_locale_result(run, locale, sets.error()));
            continue;
        }
        for (auto& set : *sets) {
            for (auto& candidate : set.candidates) candidate = rules::normalize_phrase(candidate);
        }
        auto draft = steps.write_locale(run.job, *target, *sets, false);
        if (draft) {
            VQ_TRY(store_locale_result(run, locale, std::move(*draft)));
        } else {
            VQ_TRY(store_locale_result(run, locale, draft.error()));
        }
    }
    return {};
}

}  // namespace

std::vector<CandidateSet> fast_candidate_sets(const std::vector<std::string>& core_phrases,
                                              const LocaleTarget& target,
                                              const std::vector<ai::LocalizedKeywordRow>& rows) {
    std::vector<CandidateSet> sets;
    for (const auto& phrase : core_phrases) {
        const std::string core = rules::normalize_phrase(phrase);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
            return r.keyword == phrase && iequals_ascii(r.country, target.country);
        });
        const std::string localized =
            row == rows.end() ? std::string() : rules::normalize_phrase(row->phrase);
        CandidateSet set{phrase, {}};
        if (localized.empty() || localized == core) {
            set.candidates = {localized.empty() ? core : localized};
        } else {
            set.candidates = {localized, core};
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

ApiStatus run_optimizer_localize(Engine& engine, const JobContext& ctx,
                                 const tasks::OptimizerLocalize& task,
                                 const LocalizeRunSteps& steps) {
    const storage::ProjectRow project = VQ_TRY(load_project(engine, task.project_id));
    const LocalizeSource source = VQ_TRY(localize_source(engine, task.project_id));
    const bool all = task.scope == LocalizeScope::all;
    std::vector<std::string> targets = VQ_TRY(localize_target_locales(
        engine, task.project_id, project.store, source.locale, task.locales, all));
    if (task.remaining) {
        const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, task.project_id));
        targets = remaining_locales(targets, doc.state);
        if (targets.empty()) return {};
    } else if (targets.empty()) {
        return unexpected(api_error(codes::invalid_input,
                                    "pick at least one locale other than the main listing locale"));
    }
    VQ_TRY(begin_localization(engine, task.project_id, task.scope, project.store, targets));
    const auto total = static_cast<std::uint32_t>(
        std::min<std::size_t>(targets.size(), std::numeric_limits<std::uint32_t>::max()));
    VQ_TRY(set_job_progress(ctx, 0, total));
    LocalizeRunContext run(engine, ctx, task.project_id, total, task.redo_edited);

    if (all) {
        std::vector<LocaleTarget> found;
        for (const auto& locale : targets) {
            if (auto target = locale_target(project.store, locale)) {
                found.push_back(std::move(*target));
            } else {
                VQ_TRY(store_locale_result(run, locale, no_market_error(locale)));
            }
        }
        VQ_TRY(run_batches(run, ctx, steps, source.core_phrases,
                           plan_localize_batches(std::move(found))));
    } else {
        VQ_TRY(run_full_mode(run, project.store, steps, targets));
    }

    VQ_TRY(set_job_progress(ctx, total, total));
    const std::vector<LocaleFailure> failures = run.failures();
    const std::string at = format_rfc3339_seconds(engine.clock().now());
    const std::optional<std::string> summary = locale_failure_summary(failures, targets.size());
    VQ_TRY(update_optimizer_doc_with(engine, task.project_id, [&](OptimizerDoc& doc) -> ApiStatus {
        OptimizerState& state = doc.state;
        const bool drafted = std::any_of(state.locales.begin(), state.locales.end(), [](const auto& d) {
            return d.status == LocaleStatus::ready || d.status == LocaleStatus::edited;
        });
        state.step = drafted ? OptimizerStep::ready : OptimizerStep::chosen;
        state.stale = false;
        for (const auto& failure : failures) {
            std::erase_if(state.failed_locales, [&](const LocaleFailure& old) {
                return iequals_ascii(old.locale, failure.locale);
            });
            state.failed_locales.push_back(failure);
        }
        if (summary) {
            state.last_error = OptimizerRunError{OptimizerRunKind::localize, *summary, at};
        } else {
            state.last_error.reset();
        }
        return {};
    }));
    if (summary && failures.size() >= targets.size()) {
        return unexpected(api_error("ai_error", *summary));
    }
    return {};
}

ApiStatus run_optimizer_localize(Engine& engine, const JobContext& ctx,
                                 const tasks::OptimizerLocalize& task) {
    const storage::ProjectRow project = VQ_TRY(load_project(engine, task.project_id));
    const AiTaskContext ai_task = VQ_TRY(prepare_ai_task(engine, std::nullopt));
    const AppContext context = VQ_TRY(load_project_listings(engine, project));
    LocalizeRunSteps steps;
    steps.parallel = ai::ai_pool_status(*ai_task.pool).limit;
    steps.localize_keywords = [&](const JobContext& batch_ctx, const ai::KeywordLocalizeBatch& batch)
        -> Result<ai::LocalizeBatchResult, ai::AiError> {
        const ai::AiCallOptions options = job_ai_options(batch_ctx);
        const ai::LocalizeTask localize{*ai_task.client, *ai_task.pool, *ai_task.prompts, context,
                                        options};
        return ai::localize_keywords_batch(localize, batch);
    };
    steps.candidates = [](const JobContext&, const LocaleTarget&) -> ApiResult<std::vector<CandidateSet>> {
        return unexpected(not_available("the local phrases request"));
    };
    steps.write_locale = [](const JobContext&, const LocaleTarget&, const std::vector<CandidateSet>&,
                            bool) -> ApiResult<LocaleDraft> {
        return unexpected(not_available("localize_locale"));
    };
    return run_optimizer_localize(engine, ctx, task, steps);
}

}  // namespace vorlaquin::engine
