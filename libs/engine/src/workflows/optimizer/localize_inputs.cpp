#include "vorlaquin/engine/optimizer/localize_inputs.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/locale_guard.hpp"
#include "vorlaquin/engine/optimizer/locale_listing.hpp"
#include "vorlaquin/engine/optimizer/measure_phrases.hpp"
#include "vorlaquin/engine/optimizer/publish_listings.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {

namespace {

// The most tracked phrases of one market measured for its ranked searches.
constexpr std::size_t kRankedSearchPhrases = 60;
constexpr std::uint32_t kRankedSearchDepth = 50;

std::optional<std::string> trimmed_present(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view trimmed = trim_unicode(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace

ApiResult<LocalizeSource> localize_source_of(const OptimizerDoc& doc) {
    auto listings = VQ_TRY(chosen_option_listings(doc));
    const OptimizerState& state = doc.state;
    if (state.core_phrases.empty()) {
        return unexpected(api_error(codes::invalid_input, "pick the core phrases first"));
    }
    const rules::Listing& main = listings.front();
    LocalizeSource source{main.locale, ai::name_field_texts(main), state.core_phrases,
                          doc.brand_terms, std::nullopt};
    if (state.copy.publish_description)
        source.description = trimmed_present(state.copy.description);
    if (!source.description) source.description = trimmed_present(state.current.description);
    return source;
}

ApiResult<LocalizeSource> localize_source(Engine& engine, std::int64_t project_id) {
    const OptimizerDoc doc = VQ_TRY(load_optimizer_doc(engine, project_id));
    return localize_source_of(doc);
}

ApiResult<KeywordTerms> load_keyword_terms(Engine& engine, std::int64_t project_id,
                                           std::string_view country) {
    return with_db(engine, [&](storage::Connection& conn) -> storage::StorageResult<KeywordTerms> {
        const auto keywords = VQ_TRY(storage::list_keywords(conn, project_id));
        const auto terms = VQ_TRY(storage::list_project_terms(conn, project_id));
        KeywordTerms out;
        for (const auto& keyword : keywords) out.labels.push_back(keyword.label);
        for (const auto& term : terms) {
            if (!iequals_ascii(term.country, country)) continue;
            const auto keyword = std::find_if(keywords.begin(), keywords.end(), [&](const auto& k) {
                return k.id == term.keyword_id;
            });
            if (keyword == keywords.end() || keyword->hidden) continue;
            if (iequals_ascii(trim_unicode(term.phrase), trim_unicode(keyword->label))) continue;
            out.local_terms.push_back(term.phrase);
        }
        return out;
    });
}

ApiResult<std::vector<std::string>> ranked_searches(Engine& engine, const JobContext& ctx,
                                                    const storage::ProjectRow& project,
                                                    std::string_view country,
                                                    bool stored_only_density) {
    const auto tracked = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_tracked_phrases(conn, project.id);
    }));
    std::vector<std::string> phrases;
    for (const auto& [market, phrase] : tracked) {
        if (market != country) continue;
        phrases.push_back(phrase);
        if (phrases.size() == kRankedSearchPhrases) break;
    }
    if (phrases.empty()) return phrases;
    const auto measured =
        VQ_TRY(measure_phrases(engine, ctx, project, country, phrases, stored_only_density));
    std::vector<std::string> ranked;
    for (const PhraseMetric& metric : measured) {
        if (metric.rank && *metric.rank >= 1 && *metric.rank <= kRankedSearchDepth) {
            ranked.push_back(metric.phrase);
        }
    }
    return ranked;
}

FastLocalizeInput LocaleInputs::fast_input() const {
    return {locale,         source,      required_phrases, candidate_phrases, blocked_words,
            tracked_labels, local_terms, english_words,    live_listing,      store};
}

ApiResult<LocaleInputs> gather_locale_inputs(Engine& engine, const JobContext& ctx,
                                             const storage::ProjectRow& project,
                                             const LocalizeSource& source, std::string_view locale,
                                             std::string_view country,
                                             std::vector<std::string> candidates,
                                             const std::vector<std::string>& avoid_phrases,
                                             bool stored_only_density) {
    auto terms = VQ_TRY(load_keyword_terms(engine, project.id, country));
    LocaleInputs inputs;
    inputs.locale = std::string(locale);
    inputs.store = project.store;
    inputs.source = store_locale_listing(project.store, source.locale, source.texts, {}, {});
    const auto stored = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project.id);
    }));
    const auto live = std::find_if(stored.begin(), stored.end(), [&](const auto& row) {
        return iequals_ascii(row.locale, locale);
    });
    if (live != stored.end()) inputs.live_listing = clone_listing(*live);
    inputs.required_phrases =
        VQ_TRY(ranked_searches(engine, ctx, project, country, stored_only_density));
    inputs.tracked_labels = std::move(terms.labels);
    inputs.local_terms = std::move(terms.local_terms);
    inputs.candidate_phrases = std::move(candidates);
    inputs.avoid_phrases = avoid_phrases;
    if (engine.data_bundle) {
        inputs.blocked_words = audit_table_words(*engine.data_bundle);
        inputs.english_words =
            std::make_shared<const EnglishWords>(load_english_words(*engine.data_bundle));
    } else {
        inputs.english_words = std::make_shared<const EnglishWords>();
    }
    return inputs;
}

std::vector<std::string> candidate_phrases_by_volume(
    const std::vector<LocaleCandidates>& candidates) {
    std::vector<std::pair<std::uint8_t, std::string>> measured;
    for (const auto& group : candidates) {
        for (const auto& candidate : group.options) {
            if (candidate.volume && *candidate.volume > 0) {
                measured.emplace_back(*candidate.volume, candidate.phrase);
            }
        }
    }
    std::stable_sort(measured.begin(), measured.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> phrases;
    for (auto& [volume, phrase] : measured) phrases.push_back(std::move(phrase));
    for (const auto& group : candidates) {
        for (const auto& candidate : group.options) {
            if (std::find(phrases.begin(), phrases.end(), candidate.phrase) == phrases.end()) {
                phrases.push_back(candidate.phrase);
            }
        }
    }
    return phrases;
}

void append_draft_note(std::vector<LocaleDraft>& drafts, std::string_view locale,
                       std::string_view note) {
    const auto draft = std::find_if(drafts.begin(), drafts.end(), [&](const LocaleDraft& d) {
        return iequals_ascii(d.locale, locale);
    });
    if (draft == drafts.end()) return;
    std::string joined;
    if (draft->notes && !trim_unicode(*draft->notes).empty()) joined = *draft->notes;
    if (!trim_unicode(note).empty()) {
        if (!joined.empty()) joined += "\n\n";
        joined += note;
    }
    draft->notes = std::move(joined);
}

std::vector<std::string> review_removed_words(const std::vector<ReviewChange>& changes,
                                              std::string_view locale) {
    std::vector<std::string> removed;
    for (const ReviewChange& change : changes) {
        if (!change.applied || change.undone || !iequals_ascii(change.locale, locale)) continue;
        const auto after = rules::phrase_tokens(change.after);
        for (auto& token : rules::phrase_tokens(change.before)) {
            if (std::find(after.begin(), after.end(), token) == after.end()) {
                removed.push_back(std::move(token));
            }
        }
    }
    return removed;
}

}  // namespace vorlaquin::engine
