// The checks of the long texts of a listing (full description, promotional text): their length
// against the store's limit, how often each target phrase occurs and whether it is stuffed, and
// on Google Play which phrases the indexed description misses. Also the copy rewrite's AI answer
// with its check, the publish marks of a new copy and the description it carries into the English
// locale drafts. Pure functions of values in memory; callable from any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/provider_id.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

// The threshold of keyword stuffing, in percent of a text's words.
inline constexpr double kStuffingDensity = 3.0;

// "description" (App Store), "full description" (Google Play) or "promotional text".
std::string_view copy_field_label(Store store, CopyField field);
// 4000 for the description, 170 for the promotional text.
std::uint32_t copy_field_limit(CopyField field);

// The analysis of one long text against the target phrases, with its warnings: empty text, over
// the limit, each stuffed phrase, and on a Google Play description each phrase it misses.
CopyAnalysis check_copy_text(Store store, CopyField field, std::string_view text,
                             std::span<const std::string> phrases);

// The text without white space, lower-cased (full Unicode mapping): containment of phrases in
// languages written without spaces between words.
std::string fold_for_match(std::string_view text);

// What a translated full description must carry in its locale.
struct LocalizedDescriptionCheck {
    std::string locale;
    std::vector<std::string> phrases;
    Store store = Store::apple;
};

// The problems of a translated full description: for languages written without spaces (ja, zh,
// th, lo, km, my) only the length and, on Google Play, each phrase the folded text lacks; for the
// others the warnings of `check_copy_text`.
std::vector<std::string> check_localized_description(const LocalizedDescriptionCheck& check,
                                                     std::string_view text);

// The copy rewrite's answer: an object (absent keys give empty texts, other keys are ignored) or
// an array of at most three strings in field order.
struct CopyDraft {
    std::string description;
    std::string promotional_text;
    std::string rationale;

    bool operator==(const CopyDraft&) const = default;
};

Result<CopyDraft, std::string> decode_copy_draft(const nlohmann::json& value);

// What the copy rewrite asked for.
struct CopyDraftAsk {
    Store store = Store::apple;
    std::vector<CopyField> fields;  // in the run's order
    std::vector<std::string> target_phrases;
};

// The warnings of each asked field's text against the first four target phrases, leaving out the
// empty-text warnings.
std::vector<std::string> copy_text_problems(const CopyDraftAsk& ask, const CopyDraft& draft);

struct CheckedCopyDraft {
    CopyDraft draft;
    std::vector<std::string> problems;
};

// Decodes the answer (a failure is `invalid_output` "decode: {error}", redacted to 800 characters,
// of `provider`) and lists its problems: "description is empty" / "promotional_text is empty" for a
// blank asked text, then `copy_text_problems`.
Result<CheckedCopyDraft, ai::AiError> check_copy_draft(ai::AiProviderId provider,
                                                       const CopyDraftAsk& ask,
                                                       const nlohmann::json& answer);

// The problems of a decoded answer, as `check_copy_draft` lists them.
std::vector<std::string> copy_draft_problems(const CopyDraftAsk& ask, const CopyDraft& draft);

// The state's main locale, or `invalid_input` "start the optimizer first".
ApiResult<std::string> require_main_locale(const std::optional<std::string>& main_locale);

// Per target phrase, in order, the first measured phrase equal to it ignoring ASCII case (taken
// whole), else the phrase as given without metrics.
std::vector<PhraseMetric> target_phrase_metrics(std::span<const std::string> phrases,
                                                const OptimizerDoc& doc);

// The new copy with its publish marks: a set mark stays; otherwise a text that is present, not
// blank, differs (trimmed) from the old copy's and is not held is marked. A Google Play promotional
// text keeps its mark as it was.
ListingCopy mark_copy_for_publish(Store store, const ListingCopy& old_copy, ListingCopy new_copy);

// After the document's copy section was replaced: when the publishable description changed, the
// English locale drafts (not pending, description not edited by the owner) take the new one.
void sync_copy_description(OptimizerDoc& doc, const ListingCopy& old_copy);

}  // namespace vorlaquin::engine
