// What a localization and the final review start from: the chosen listing's main-locale texts,
// core phrases, brand terms and the description to carry over; the project's keyword labels and a
// market's localized terms; and the small operations on locale drafts the review uses (candidate
// phrases by volume, appending a note, the words applied review changes took out).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/localize_fast.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

struct LocalizeSource {
    std::string locale;  // of the chosen option's main listing
    ai::NameFieldTexts texts;
    std::vector<std::string> core_phrases;  // never empty
    std::vector<std::string> brand_terms;
    std::optional<std::string> description;  // trimmed
};

// Fails `invalid_input` "pick the core phrases first" when none are picked; the errors of loading
// the document and of the chosen option come first.
ApiResult<LocalizeSource> localize_source(Engine& engine, std::int64_t project_id);
// The same over a loaded document.
ApiResult<LocalizeSource> localize_source_of(const OptimizerDoc& doc);

struct KeywordTerms {
    std::vector<std::string> labels;       // every keyword's label, hidden ones too, in id order
    std::vector<std::string> local_terms;  // visible keywords' terms of the country that differ
                                           // from their label
};

// Both lists in one hold of the database lock.
ApiResult<KeywordTerms> load_keyword_terms(Engine& engine, std::int64_t project_id,
                                           std::string_view country);

// The phrases the app ranks for (rank 1 to 50) among the project's first 60 tracked phrases of
// the market, measured now; none tracked gives none without measuring. `stored_only_density` is
// handed on to the measurement.
ApiResult<std::vector<std::string>> ranked_searches(Engine& engine, const JobContext& ctx,
                                                    const storage::ProjectRow& project,
                                                    std::string_view country,
                                                    bool stored_only_density);

// Everything one target locale's localization, top-up and review work from.
struct LocaleInputs {
    std::string locale;
    rules::Listing source;  // the source texts shaped for the store, in the source locale
    std::vector<std::string> required_phrases;
    std::vector<std::string> candidate_phrases;
    std::vector<std::string> blocked_words;
    std::vector<std::string> tracked_labels;
    std::vector<std::string> local_terms;
    std::vector<std::string> avoid_phrases;
    std::optional<rules::Listing> live_listing;
    std::shared_ptr<const EnglishWords> english_words;
    Store store = Store::apple;

    // The view the fast localization pass reads.
    FastLocalizeInput fast_input() const;
};

// `country` is the target locale's market; the measurement runs after the database lock is let go.
ApiResult<LocaleInputs> gather_locale_inputs(Engine& engine, const JobContext& ctx,
                                             const storage::ProjectRow& project,
                                             const LocalizeSource& source, std::string_view locale,
                                             std::string_view country,
                                             std::vector<std::string> candidates,
                                             const std::vector<std::string>& avoid_phrases,
                                             bool stored_only_density);

// The candidates with a volume above 0, highest first (walk order on ties), then every other
// phrase not yet listed.
std::vector<std::string> candidate_phrases_by_volume(
    const std::vector<LocaleCandidates>& candidates);

// Adds a paragraph to the first draft of the locale (ASCII case ignored); blank parts are left out.
void append_draft_note(std::vector<LocaleDraft>& drafts, std::string_view locale,
                       std::string_view note);

// The tokens that applied, not undone review changes of the locale took out, in change order.
std::vector<std::string> review_removed_words(const std::vector<ReviewChange>& changes,
                                              std::string_view locale);

}  // namespace vorlaquin::engine
