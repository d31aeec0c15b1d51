#include "vorlaquin/engine/optimizer/localize_inputs.hpp"

#include <algorithm>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/publish_listings.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {

namespace {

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
