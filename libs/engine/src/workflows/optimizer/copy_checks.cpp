#include "vorlaquin/engine/optimizer/copy_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/localize_estimate.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::size_t kCheckedTargetPhrases = 4;
constexpr std::string_view kEmptySuffix = "is empty";

std::uint32_t saturate_u32(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

bool blank(std::string_view text) { return trim_unicode(text).empty(); }

// Non-overlapping runs of `phrase` in `text`, scanning from the start.
std::uint32_t count_runs(std::span<const std::string> text, std::span<const std::string> phrase) {
    const std::size_t k = phrase.size();
    if (k == 0 || k > text.size()) return 0;
    std::uint32_t found = 0;
    std::size_t at = 0;
    while (at + k <= text.size()) {
        if (std::equal(phrase.begin(), phrase.end(), text.begin() + static_cast<std::ptrdiff_t>(at))) {
            ++found;
            at += k;
        } else {
            ++at;
        }
    }
    return found;
}

std::string one_decimal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

// The threshold in its shortest form ("3" for 3.0).
std::string shortest(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

Result<std::string, std::string> draft_text(const nlohmann::json& value, const char* key) {
    if (!value.is_string()) {
        return unexpected(std::string("invalid type for `") + key + "`: expected a string");
    }
    return value.get<std::string>();
}

const std::string& draft_field(const CopyDraft& draft, CopyField field) {
    return field == CopyField::description ? draft.description : draft.promotional_text;
}

// The copy's description as it would be published: marked, not blank and different from the
// current listing's description (compared trimmed).
std::optional<std::string> publishable_description(const ListingCopy& copy,
                                                   const rules::Listing& current) {
    if (!copy.publish_description || !copy.description) return std::nullopt;
    const std::string_view text = trim_unicode(*copy.description);
    if (text.empty()) return std::nullopt;
    if (current.description && trim_unicode(*current.description) == text) return std::nullopt;
    return std::string(text);
}

// Whether a new text earns its publish mark against the old copy's text.
bool changed_text(const std::optional<std::string>& now, const std::optional<std::string>& before) {
    if (!now || blank(*now)) return false;
    if (!before || blank(*before)) return true;
    return trim_unicode(*now) != trim_unicode(*before);
}

}  // namespace

std::string_view copy_field_label(Store store, CopyField field) {
    if (field == CopyField::promotional_text) return "promotional text";
    return store == Store::google ? "full description" : "description";
}

std::uint32_t copy_field_limit(CopyField field) {
    return field == CopyField::description ? 4000 : 170;
}

CopyAnalysis check_copy_text(Store store, CopyField field, std::string_view text,
                             std::span<const std::string> phrases) {
    const std::vector<std::string> tokens = rules::phrase_tokens(text);
    const std::string_view label = copy_field_label(store, field);
    CopyAnalysis analysis;
    analysis.field = field;
    analysis.indexed = store == Store::google && field == CopyField::description;
    analysis.chars = saturate_u32(char_count(text));
    analysis.limit = copy_field_limit(field);
    analysis.words = saturate_u32(tokens.size());

    const double words = static_cast<double>(std::max<std::size_t>(1, tokens.size()));
    std::size_t covered = 0;
    std::vector<std::string> stuffing;
    for (const std::string& phrase : phrases) {
        const std::vector<std::string> own = rules::phrase_tokens(phrase);
        PhraseDensity entry;
        entry.phrase = phrase;
        entry.occurrences = count_runs(tokens, own);
        const double density = static_cast<double>(own.size()) * entry.occurrences / words * 100.0;
        entry.stuffed = entry.occurrences >= 7 || (entry.occurrences >= 2 && density > kStuffingDensity);
        entry.density = std::round(density * 10.0) / 10.0;
        if (entry.occurrences > 0) ++covered;
        if (entry.stuffed) {
            stuffing.push_back("\"" + phrase + "\" appears " + std::to_string(entry.occurrences) +
                               " times (" + one_decimal(entry.density) +
                               "% of the words): keyword stuffing; keep it under " +
                               shortest(kStuffingDensity) + "%");
        }
        analysis.phrases.push_back(std::move(entry));
    }
    analysis.coverage =
        phrases.empty() ? 0.0 : static_cast<double>(covered) / static_cast<double>(phrases.size());

    if (blank(text)) analysis.warnings.push_back("the " + std::string(label) + " is empty");
    if (analysis.chars > analysis.limit) {
        analysis.warnings.push_back("the " + std::string(label) + " is " +
                                    std::to_string(analysis.chars) + " characters (max " +
                                    std::to_string(analysis.limit) + ")");
    }
    for (auto& warning : stuffing) analysis.warnings.push_back(std::move(warning));
    if (analysis.indexed && !blank(text)) {
        for (const auto& entry : analysis.phrases) {
            if (entry.occurrences == 0) {
                analysis.warnings.push_back("\"" + entry.phrase + "\" is missing; Google indexes the " +
                                            std::string(label));
            }
        }
    }
    return analysis;
}

std::string fold_for_match(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        if (!is_unicode_whitespace(c)) kept.append(text.substr(start, pos - start));
    }
    return unicode_lower(kept);
}

std::vector<std::string> check_localized_description(const LocalizedDescriptionCheck& check,
                                                     std::string_view text) {
    static constexpr std::string_view kUnspaced[] = {"ja", "zh", "th", "lo", "km", "my"};
    const std::string language = ascii_lower(check.locale.substr(0, check.locale.find_first_of("-_")));
    if (std::find(std::begin(kUnspaced), std::end(kUnspaced), language) == std::end(kUnspaced)) {
        return check_copy_text(check.store, CopyField::description, text, check.phrases).warnings;
    }
    std::vector<std::string> problems;
    const std::uint32_t limit = copy_field_limit(CopyField::description);
    const std::size_t chars = char_count(text);
    if (chars > limit) {
        problems.push_back("the full description is " + std::to_string(chars) + " characters (max " +
                           std::to_string(limit) + ")");
    }
    if (check.store == Store::google) {
        const std::string folded = fold_for_match(text);
        for (const auto& phrase : check.phrases) {
            if (folded.find(fold_for_match(phrase)) == std::string::npos) {
                problems.push_back("\"" + phrase + "\" is missing; Google indexes the full description");
            }
        }
    }
    return problems;
}

Result<CopyDraft, std::string> decode_copy_draft(const nlohmann::json& value) {
    CopyDraft draft;
    std::string* fields[] = {&draft.description, &draft.promotional_text, &draft.rationale};
    static constexpr const char* kKeys[] = {"description", "promotional_text", "rationale"};
    if (value.is_object()) {
        for (std::size_t i = 0; i < 3; ++i) {
            const auto it = value.find(kKeys[i]);
            if (it != value.end()) *fields[i] = VQ_TRY(draft_text(*it, kKeys[i]));
        }
        return draft;
    }
    if (value.is_array()) {
        if (value.size() > 3) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected struct CopyDraft with at most 3 elements");
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            *fields[i] = VQ_TRY(draft_text(value[i], kKeys[i]));
        }
        return draft;
    }
    return unexpected(std::string("invalid type: expected struct CopyDraft"));
}

std::vector<std::string> copy_text_problems(const CopyDraftAsk& ask, const CopyDraft& draft) {
    const std::size_t checked = std::min(kCheckedTargetPhrases, ask.target_phrases.size());
    const std::span<const std::string> phrases(ask.target_phrases.data(), checked);
    std::vector<std::string> problems;
    for (const CopyField field : ask.fields) {
        for (auto& warning :
             check_copy_text(ask.store, field, draft_field(draft, field), phrases).warnings) {
            if (!warning.ends_with(kEmptySuffix)) problems.push_back(std::move(warning));
        }
    }
    return problems;
}

Result<CheckedCopyDraft, ai::AiError> check_copy_draft(ai::AiProviderId provider,
                                                       const CopyDraftAsk& ask,
                                                       const nlohmann::json& answer) {
    auto draft = decode_copy_draft(answer);
    if (!draft) {
        return unexpected(ai::AiError{ai::redact("decode: " + draft.error(), ai::kDetailChars),
                                      false, ai::AiErrorKind::invalid_output, provider});
    }
    CheckedCopyDraft checked{std::move(*draft), {}};
    checked.problems = copy_draft_problems(ask, checked.draft);
    return checked;
}

std::vector<std::string> copy_draft_problems(const CopyDraftAsk& ask, const CopyDraft& draft) {
    std::vector<std::string> problems;
    const auto asked = [&](CopyField field) {
        return std::find(ask.fields.begin(), ask.fields.end(), field) != ask.fields.end();
    };
    if (asked(CopyField::description) && blank(draft.description)) {
        problems.push_back("description is empty");
    }
    if (asked(CopyField::promotional_text) && blank(draft.promotional_text)) {
        problems.push_back("promotional_text is empty");
    }
    for (auto& problem : copy_text_problems(ask, draft)) problems.push_back(std::move(problem));
    return problems;
}

ApiResult<std::string> require_main_locale(const std::optional<std::string>& main_locale) {
    if (!main_locale) return unexpected(api_error_invalid_input("start the optimizer first"));
    return *main_locale;
}

std::vector<PhraseMetric> target_phrase_metrics(std::span<const std::string> phrases,
                                                const OptimizerDoc& doc) {
    std::vector<PhraseMetric> metrics;
    metrics.reserve(phrases.size());
    for (const std::string& phrase : phrases) {
        const auto found = std::find_if(doc.measured.begin(), doc.measured.end(), [&](const auto& m) {
            return iequals_ascii(m.phrase, phrase);
        });
        metrics.push_back(found != doc.measured.end() ? *found : PhraseMetric{phrase, {}, {}, {}, {}});
    }
    return metrics;
}

ListingCopy mark_copy_for_publish(Store store, const ListingCopy& old_copy, ListingCopy new_copy) {
    if (!new_copy.publish_description && !new_copy.description_held &&
        changed_text(new_copy.description, old_copy.description)) {
        new_copy.publish_description = true;
    }
    if (store != Store::google && !new_copy.publish_promotional_text &&
        !new_copy.promotional_text_held &&
        changed_text(new_copy.promotional_text, old_copy.promotional_text)) {
        new_copy.publish_promotional_text = true;
    }
    return new_copy;
}

void sync_copy_description(OptimizerDoc& doc, const ListingCopy& old_copy) {
    OptimizerState& state = doc.state;
    const auto before = publishable_description(old_copy, state.current);
    const auto after = publishable_description(state.copy, state.current);
    if (before == after) return;
    const std::string main_locale = state.main_locale.value_or("");
    if (!is_english_locale(main_locale)) return;
    for (LocaleDraft& draft : state.locales) {
        if (draft.status == LocaleStatus::pending || !is_english_locale(draft.locale)) continue;
        if (draft.status == LocaleStatus::edited && draft.edited_fields.empty()) continue;
        if (std::find(draft.edited_fields.begin(), draft.edited_fields.end(),
                      rules::ListingField::description) != draft.edited_fields.end()) {
            continue;
        }
        draft.listing.description = after;
    }
}

}  // namespace vorlaquin::engine
