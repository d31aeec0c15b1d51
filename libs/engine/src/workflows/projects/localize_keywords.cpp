#include "vorlaquin/engine/projects/localize_keywords.hpp"

#include <algorithm>
#include <limits>

#include "vorlaquin/ai/keyword_localize.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/ai/ai_task.hpp"
#include "vorlaquin/engine/ai/ai_tasks.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/projects/keywords.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

using storage::TermSource;

// One phrase to store. A fill-only write only fills a missing phrase or replaces the label.
struct TermWrite {
    std::string country;
    std::string phrase;
    std::int64_t keyword_id = 0;
    bool fill_only = false;
    TermSource source = TermSource::verbatim;
};

ApiStatus write_terms(Engine& engine, const std::vector<TermWrite>& writes) {
    if (writes.empty()) return {};
    const UtcTime now = engine.clock().now();
    return with_db_transaction(engine, [&](storage::Connection& conn) -> storage::Status {
        for (const TermWrite& write : writes) {
            const auto stored = VQ_TRY(storage::read_term(conn, write.keyword_id, write.country));
            if (stored) {
                if (stored->source == TermSource::manual) continue;
                if (write.fill_only && stored->source != TermSource::verbatim) continue;
            }
            VQ_TRY(storage::upsert_term(conn, write.keyword_id, write.country, write.phrase,
                                        write.source, now));
        }
        return {};
    });
}

std::uint32_t saturate(std::uint64_t value) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

std::string trimmed_reason(std::string_view reason) {
    std::string_view text = trim_unicode(reason);
    while (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return std::string(text);
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

std::optional<std::string> localize_failures_warning(
    const std::vector<ai::LocalizeFailure>& failures) {
    if (failures.empty()) return std::nullopt;
    std::vector<std::string> countries;
    std::vector<std::string> reasons;
    for (const auto& failure : failures) {
        countries.push_back(upper(failure.country));
        std::string reason = trimmed_reason(failure.message);
        if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) {
            reasons.push_back(std::move(reason));
        }
    }
    std::sort(countries.begin(), countries.end());
    countries.erase(std::unique(countries.begin(), countries.end()), countries.end());
    std::string country_list;
    for (const auto& country : countries) country_list += (country_list.empty() ? "" : ", ") + country;
    std::string reason_list;
    for (std::size_t i = 0; i < reasons.size() && i < 3; ++i) {
        reason_list += (i == 0 ? "" : "; ") + reasons[i];
    }
    const std::string more =
        reasons.size() > 3 ? "; +" + std::to_string(reasons.size() - 3) + " more" : "";
    return "Could not localize keywords for " + country_list + " (" + reason_list + more +
           "); kept the existing phrase there (the English one where there was none). Localize "
           "again to retry.";
}

ApiStatus localize_project_keywords(const JobContext& ctx, const storage::ProjectRow& project,
                                    const LocalizeRun& run) {
    Engine& engine = ctx.engine();
    std::vector<std::string> codes = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_project_markets(conn, project.id);
    }));
    if (run.markets) {
        std::erase_if(codes, [&](const std::string& code) {
            return std::find(run.markets->begin(), run.markets->end(), code) == run.markets->end();
        });
    }
    std::vector<storage::KeywordRow> keywords = VQ_TRY(load_project_keywords(engine, project.id));
    if (run.keyword_ids) {
        std::erase_if(keywords, [&](const storage::KeywordRow& keyword) {
            return std::find(run.keyword_ids->begin(), run.keyword_ids->end(), keyword.id) ==
                   run.keyword_ids->end();
        });
    }
    if (keywords.empty() || codes.empty()) return {};

    std::vector<ai::MarketSearch> markets;
    for (const std::string& code : codes) {
        const rules::MarketInfo* market = rules::find_market(project.store, code);
        if (!market) return unexpected(api_error_invalid_input("unknown market \"" + code + "\""));
        markets.push_back(ai::market_search_language(*market));
        markets.back().country = code;
    }

    std::vector<const storage::KeywordRow*> english_only;
    std::vector<const storage::KeywordRow*> others;
    for (const auto& keyword : keywords) {
        (keyword.english_only ? english_only : others).push_back(&keyword);
    }

    // Pass A: English-only keywords carry their label, and only where people search in English.
    std::vector<TermWrite> writes;
    for (const auto* keyword : english_only) {
        for (const auto& market : markets) {
            if (market.english) {
                writes.push_back({market.country, keyword->label, keyword->id, false,
                                  TermSource::verbatim});
            }
        }
    }
    VQ_TRY(write_terms(engine, writes));

    // Pass B: the label in every market that gets no translation; it only fills local markets.
    const bool with_ai = ai_task_available(engine);
    std::vector<ai::MarketSearch> targets;
    writes.clear();
    for (const auto* keyword : others) {
        for (const auto& market : markets) {
            if (with_ai && !market.english) continue;
            writes.push_back({market.country, keyword->label, keyword->id, !market.english,
                              TermSource::verbatim});
        }
    }
    if (with_ai) {
        for (const auto& market : markets) {
            if (!market.english) targets.push_back(market);
        }
    }
    VQ_TRY(write_terms(engine, writes));
    publish_state_changed(engine, {project.id});
    if (targets.empty() || others.empty()) return {};

    const AiTaskContext task = VQ_TRY(prepare_ai_task(engine, std::nullopt));
    std::vector<std::string> phrases;
    for (const auto* keyword : others) phrases.push_back(keyword->label);
    const auto batches = ai::plan_keyword_localize_batches(phrases, targets);
    const AppContext context = VQ_TRY(load_project_listings(engine, project));
    const ai::AiCallOptions options = job_ai_options(ctx);
    const ai::LocalizeTask localize{*task.client, *task.pool, *task.prompts, context, options};

    const std::uint64_t n = std::max<std::uint64_t>(batches.size(), 1);
    std::vector<ai::LocalizeFailure> failures;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const ai::KeywordLocalizeBatch& batch = batches[i];
        VQ_TRY(set_job_progress(
            ctx, saturate(std::uint64_t{run.done} * n + std::min<std::uint64_t>(i, n)),
            saturate(std::max<std::uint64_t>(std::uint64_t{run.done} + 1, run.total) * n),
            "Localizing " + ai::join_upper(batch.markets)));
        auto result = ai::localize_keywords_batch(localize, batch);
        if (!result) return unexpected(ai_error_to_api(result.error()));

        writes.clear();
        for (const std::string& phrase : batch.phrases) {
            const auto keyword = std::find_if(others.begin(), others.end(), [&](const auto* row) {
                return iequals_ascii(row->label, phrase);
            });
            if (keyword == others.end()) continue;
            for (const auto& market : batch.markets) {
                const auto item = std::find_if(
                    result->rows.begin(), result->rows.end(), [&](const ai::LocalizedKeywordRow& row) {
                        return iequals_ascii(row.keyword, phrase) &&
                               iequals_ascii(row.country, market.country);
                    });
                const std::string country = ascii_lower(market.country);
                std::string localized =
                    item == result->rows.end() ? std::string() : normalize_phrase(item->phrase);
                if (!localized.empty()) {
                    writes.push_back({country, std::move(localized), (*keyword)->id, false,
                                      TermSource::ai});
                } else {
                    writes.push_back({country, (*keyword)->label, (*keyword)->id, true,
                                      TermSource::verbatim});
                }
            }
        }
        VQ_TRY(write_terms(engine, writes));
        publish_state_changed(engine, {project.id});
        for (auto& failure : result->failures) failures.push_back(std::move(failure));
    }

    VQ_TRY(set_job_progress(ctx, saturate(std::uint64_t{run.done} + 1),
                            std::max(run.total, saturate(std::uint64_t{run.done} + 1))));
    if (auto warning = localize_failures_warning(failures)) VQ_TRY(job_warn(ctx, *warning));
    return {};
}

ApiStatus run_localize_job(const JobContext& ctx, std::int64_t project_id,
                           std::optional<std::vector<std::int64_t>> keyword_ids,
                           std::optional<std::vector<std::string>> markets, bool check_after) {
    Engine& engine = ctx.engine();
    const storage::ProjectRow project = VQ_TRY(load_project(engine, project_id));
    VQ_TRY(set_job_progress(ctx, 0, 1, "Localizing"));
    VQ_TRY(localize_project_keywords(ctx, project, {std::move(keyword_ids), markets, 0, 1}));
    VQ_TRY(set_job_progress(ctx, 1, 1));
    if (check_after) {
        VQ_TRY(enqueue_job(engine, JobTask{tasks::Check{project_id, std::move(markets), false}}));
    }
    return {};
}

}  // namespace vorlaquin::engine
