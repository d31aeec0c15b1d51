// The listing optimizer's document and every record in it, with one reader and one writer each.
//
// Readers take a parsed value (wire/value.hpp): a record as an object (keys matched exactly, in any
// order, unknown keys skipped) or as an array of its values in declared order; an enumeration as
// its name or as an object whose one key names it and holds null. A wrong type, a number outside
// its range, a missing required key or an unknown name fails the read of the record.
//
// Writers hand every key of a record, in declared order, to a `FieldSink` (views/field_sink.hpp):
// absent values as null, empty lists as [], whole-number figures rounded half away from zero
// (0 when not finite), percentages with one decimal. The stored document is the same keys written
// into a `JsonValueSink`, whose objects keep their keys in ascending byte order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/forms.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/listing_copy.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"

namespace vorlaquin::engine {

// ---- enumerations of the document (LocalizeScope, ReviewPart and CopyField: command_words.hpp;
// OptimizerStep: views/forms.hpp)

constexpr std::span<const std::string_view> wire_names(OptimizerStep) {
    return kOptimizerStepNames;
}

// The field that covers a measured phrase in an option's text; `none` when none does.
enum class CoverageField : std::uint8_t {
    title,
    subtitle,
    keywords,
    short_description,
    description,
    promotional_text,
    none
};
inline constexpr std::string_view kCoverageFieldNames[] = {
    "title", "subtitle", "keywords", "short_description", "description", "promotional_text",
    "none"};
constexpr std::span<const std::string_view> wire_names(CoverageField) {
    return kCoverageFieldNames;
}

enum class LocaleStatus : std::uint8_t { pending, ready, edited };
inline constexpr std::string_view kLocaleStatusNames[] = {"pending", "ready", "edited"};
constexpr std::span<const std::string_view> wire_names(LocaleStatus) {
    return kLocaleStatusNames;
}

enum class ReviewSource : std::uint8_t { names, risks, rules };
inline constexpr std::string_view kReviewSourceNames[] = {"names", "risks", "rules"};
constexpr std::span<const std::string_view> wire_names(ReviewSource) {
    return kReviewSourceNames;
}

enum class ReviewSeverity : std::uint8_t { must, nice };
inline constexpr std::string_view kReviewSeverityNames[] = {"must", "nice"};
constexpr std::span<const std::string_view> wire_names(ReviewSeverity) {
    return kReviewSeverityNames;
}

enum class OptimizerRunKind : std::uint8_t { start, more, localize };
inline constexpr std::string_view kOptimizerRunKindNames[] = {"start", "more", "localize"};
constexpr std::span<const std::string_view> wire_names(OptimizerRunKind) {
    return kOptimizerRunKindNames;
}

// ---- options

struct OptionPhrase {
    std::string phrase;
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    std::optional<std::uint8_t> popularity;
    std::optional<std::uint32_t> rank;
    CoverageField covered_by = CoverageField::none;
    std::vector<CoverageField> fields;
    bool words_split = false;
    std::optional<std::uint8_t> chance;  // 0..=100
    friend bool operator==(const OptionPhrase&, const OptionPhrase&) = default;
};

struct ListingOption {
    std::string id;     // "opt-3"
    std::string label;  // "Option 3" or the owner's
    bool recommended = false;
    bool custom = false;
    rules::Listing listing;
    // Written as whole numbers; held as read.
    double reach = 0;
    double difficulty = 0;
    double reach_delta = 0;
    double difficulty_delta = 0;
    std::optional<double> expected_reach;
    std::optional<double> expected_reach_delta;
    std::string rationale;
    std::vector<OptionPhrase> phrases;
    std::vector<std::string> problems;
};

// ---- locale drafts

struct LocaleMetrics {
    std::optional<rules::Listing> current;
    std::optional<double> reach;  // written as whole numbers
    std::optional<double> current_reach;
    std::optional<double> reach_delta;
    std::uint32_t changes = 0;
    std::vector<std::string> changed_fields;
    std::vector<std::string> keywords_added;
    std::vector<std::string> keywords_removed;
};

struct LocaleCandidate {
    std::string phrase;
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    std::optional<std::uint32_t> rank;
    std::optional<double> score;  // written as a whole number; the key is always given
    bool picked = false;
};

struct LocaleCandidates {
    std::string keyword;
    std::vector<LocaleCandidate> options;
};

struct LocaleDraft {
    std::string locale;
    std::string market;
    rules::Listing listing;
    std::vector<LocaleCandidates> candidates;
    LocaleStatus status = LocaleStatus::pending;
    bool stale = false;
    std::optional<std::string> notes;
    LocaleMetrics metrics;
    std::vector<rules::ListingField> edited_fields;
};

struct LocaleFailure {
    std::string locale;
    std::string reason;
};

// ---- edit history and final review

struct FieldEdit {
    std::string locale;
    rules::ListingField field = rules::ListingField::title;
    std::optional<std::string> before;
    std::optional<std::string> after;
};

struct HistoryStep {
    std::string label;
    std::vector<FieldEdit> edits;
};

struct EditHistory {
    std::vector<HistoryStep> undo;
    std::vector<HistoryStep> redo;
};

struct ReviewChange {
    std::string id;
    ReviewSource source = ReviewSource::names;
    ReviewPart part = ReviewPart::names;
    std::string locale;
    rules::ListingField field = rules::ListingField::title;
    std::string before;
    std::string after;
    std::string reason;
    ReviewSeverity severity = ReviewSeverity::nice;
    bool applied = false;
    bool undone = false;
};

struct ReviewLook {
    ReviewPart part = ReviewPart::names;
    std::string locale;
    rules::ListingField field = rules::ListingField::title;
    std::string text;
    std::string problem;
    ReviewSeverity severity = ReviewSeverity::nice;
};

struct ReviewRun {
    ReviewPart part = ReviewPart::names;
    std::string at;  // RFC 3339, whole seconds, Z
    std::uint32_t locales = 0;
    std::vector<std::string> unfinished;
    std::optional<std::string> error;
};

struct FinalReview {
    std::vector<ReviewChange> changes;
    std::vector<ReviewLook> looks;
    std::vector<ReviewRun> runs;
    bool stale = false;
};

// ---- long-text copy

struct PhraseDensity {
    std::string phrase;
    std::uint32_t occurrences = 0;
    double density = 0;  // percent, written with one decimal
    bool stuffed = false;
};

struct CopyAnalysis {
    CopyField field = CopyField::description;
    bool indexed = false;
    std::uint32_t chars = 0;
    std::uint32_t limit = 0;
    std::uint32_t words = 0;
    double coverage = 0;  // a fraction 0..=1; on the wire `coveragePct`, percent with one decimal
    std::vector<PhraseDensity> phrases;
    std::vector<std::string> warnings;
};

struct ListingCopy {
    std::optional<std::string> description;
    std::optional<std::string> promotional_text;
    bool publish_description = false;
    bool publish_promotional_text = false;
    bool description_held = false;
    bool promotional_text_held = false;
    std::vector<std::string> target_phrases;
    std::optional<std::string> rationale;
    std::vector<CopyAnalysis> analysis;
    std::vector<CopyAnalysis> current_analysis;
};

// ---- links, renames, text checks, run errors

struct ListingLinks {
    std::optional<std::string> whats_new;
    std::optional<std::string> marketing_url;
    std::optional<std::string> support_url;
    std::optional<std::string> privacy_url;
    std::optional<std::string> contact_email;
    bool all_languages = false;
    bool publish = false;
};

struct NameRename {
    std::string locale;
    std::string from;
    std::optional<std::string> to;
    std::vector<std::string> tried;
    std::vector<std::string> proposals;
    std::string note;
};

struct TextChecks {
    std::vector<rules::ListingCheck> current;
    std::map<std::string, std::vector<rules::ListingCheck>> options;  // by option id
    std::map<std::string, std::vector<rules::ListingCheck>> locales;  // by draft locale
    std::vector<rules::ListingCheck> copy;
};

struct OptimizerRunError {
    OptimizerRunKind kind = OptimizerRunKind::start;
    std::string message;
    std::string at;  // RFC 3339, whole seconds, Z
};

// ---- the document

struct PhraseMetric {
    std::string phrase;
    std::optional<std::uint8_t> volume;
    std::optional<std::uint8_t> difficulty;
    std::optional<std::uint8_t> popularity;
    std::optional<std::uint32_t> rank;
};

struct OptimizerState {
    std::string project_id;  // decimal
    Store store = Store::apple;
    OptimizerStep step = OptimizerStep::idle;
    std::optional<std::string> main_locale;
    std::optional<std::string> main_market;
    rules::Listing current;
    std::vector<ListingOption> options;
    std::optional<std::string> chosen_option_id;
    std::vector<std::string> core_phrases;
    std::vector<LocaleDraft> locales;
    bool stale = false;
    std::optional<std::string> last_published_at;
    std::optional<std::string> last_published_version;
    std::optional<std::string> rationale;
    ListingCopy copy;
    std::optional<OptimizerRunError> last_error;
    std::vector<LocaleFailure> failed_locales;
    LocalizeScope localize_scope = LocalizeScope::markets;
    ListingLinks links;
    FinalReview review;
    EditHistory history;
    std::vector<NameRename> renames;
    bool console_linked = false;
    bool keywords_unknown = false;
    std::optional<std::string> verdict;
    TextChecks text_checks;
};

struct OptimizerDoc {
    OptimizerState state;
    std::vector<PhraseMetric> measured;
    std::uint32_t next_option = 0;  // 0 reads as 1 when an option is numbered
    std::vector<std::string> brand_terms;
    std::optional<wire::Value> last_publish;  // as the publish step gave it
    std::optional<double> strength;           // 0..=100
    std::optional<rules::WinnabilityTables> winnability;
};

// The document a project has before its first save: step idle, scope markets, every list empty,
// every optional value absent, `nextOption` 1.
OptimizerDoc fresh_optimizer_doc(std::int64_t project_id, Store store);

// ---- readers

wire::Status read(const wire::Reader& r, OptionPhrase& out);
wire::Status read(const wire::Reader& r, ListingOption& out);
wire::Status read(const wire::Reader& r, LocaleMetrics& out);
wire::Status read(const wire::Reader& r, LocaleCandidate& out);
wire::Status read(const wire::Reader& r, LocaleCandidates& out);
wire::Status read(const wire::Reader& r, LocaleDraft& out);
wire::Status read(const wire::Reader& r, LocaleFailure& out);
wire::Status read(const wire::Reader& r, FieldEdit& out);
wire::Status read(const wire::Reader& r, HistoryStep& out);
wire::Status read(const wire::Reader& r, EditHistory& out);
wire::Status read(const wire::Reader& r, ReviewChange& out);
wire::Status read(const wire::Reader& r, ReviewLook& out);
wire::Status read(const wire::Reader& r, ReviewRun& out);
wire::Status read(const wire::Reader& r, FinalReview& out);
wire::Status read(const wire::Reader& r, PhraseDensity& out);
wire::Status read(const wire::Reader& r, CopyAnalysis& out);
wire::Status read(const wire::Reader& r, ListingCopy& out);
wire::Status read(const wire::Reader& r, ListingLinks& out);
wire::Status read(const wire::Reader& r, NameRename& out);
wire::Status read(const wire::Reader& r, TextChecks& out);
wire::Status read(const wire::Reader& r, OptimizerRunError& out);
wire::Status read(const wire::Reader& r, PhraseMetric& out);
wire::Status read(const wire::Reader& r, OptimizerState& out);
wire::Status read(const wire::Reader& r, OptimizerDoc& out);

// ---- writers (declared key order)

void write_listing(FieldSink& sink, const rules::Listing& listing);
void write_option_phrase(FieldSink& sink, const OptionPhrase& phrase);
void write_listing_option(FieldSink& sink, const ListingOption& option);
void write_locale_metrics(FieldSink& sink, const LocaleMetrics& metrics);
void write_locale_draft(FieldSink& sink, const LocaleDraft& draft);
void write_locale_failure(FieldSink& sink, const LocaleFailure& failure);
void write_edit_history(FieldSink& sink, const EditHistory& history);
void write_final_review(FieldSink& sink, const FinalReview& review);
void write_copy_analysis(FieldSink& sink, const CopyAnalysis& analysis);
void write_listing_copy(FieldSink& sink, const ListingCopy& copy);
void write_listing_links(FieldSink& sink, const ListingLinks& links);
void write_name_rename(FieldSink& sink, const NameRename& rename);
void write_listing_check(FieldSink& sink, const rules::ListingCheck& check);
void write_text_checks(FieldSink& sink, const TextChecks& checks);
void write_run_error(FieldSink& sink, const OptimizerRunError& error);
void write_winnability_tables(FieldSink& sink, const rules::WinnabilityTables& tables);
void write_phrase_metric(FieldSink& sink, const PhraseMetric& metric);
void write_optimizer_state(FieldSink& sink, const OptimizerState& state);
void write_optimizer_doc(FieldSink& sink, const OptimizerDoc& doc);

// The stored form: value trees whose objects keep their keys in ascending byte order.
nlohmann::json optimizer_state_to_value(const OptimizerState& state);
nlohmann::json optimizer_doc_to_value(const OptimizerDoc& doc);

// Decodes a parsed document; the error names the offending key, type or value.
wire::Decoded<OptimizerDoc> optimizer_doc_from_value(const nlohmann::json& value);

}  // namespace vorlaquin::engine

// Readers of the rules library's records, in its namespace so that argument-dependent lookup finds
// them inside the optimizer's records.
namespace vorlaquin::rules {
inline constexpr std::string_view kListingFieldWireNames[] = {
    "title", "subtitle", "keywords", "short_description", "description", "promotional_text"};
constexpr std::span<const std::string_view> wire_names(ListingField) {
    return kListingFieldWireNames;
}
inline constexpr std::string_view kListingCheckLevelWireNames[] = {"error", "warning",
                                                                   "suggestion"};
constexpr std::span<const std::string_view> wire_names(ListingCheckLevel) {
    return kListingCheckLevelWireNames;
}
inline constexpr std::string_view kListingCheckKindWireNames[] = {
    "over_limit",       "short_field", "keyword_room",      "repeated_word",
    "plural_duplicate", "space_after_comma", "empty_keyword_entry", "wasted_word",
    "competitor_brand", "no_tracked_phrase", "no_hook",           "no_call_to_action",
    "platform_name",    "promotional_claim"};
constexpr std::span<const std::string_view> wire_names(ListingCheckKind) {
    return kListingCheckKindWireNames;
}
engine::wire::Status read(const engine::wire::Reader& r, ListingCheck& out);
engine::wire::Status read(const engine::wire::Reader& r, WinnabilityTables& out);
}  // namespace vorlaquin::rules
