// Readers of the optimizer document's records: one field table per record, read by the shared
// record reader (wire/record.hpp). The tables list the keys in declared order, which is also the
// order of the positional form.
#include <nlohmann/json.hpp>

#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/engine/wire/listing.hpp"
#include "vorlaquin/engine/wire/record.hpp"

namespace vorlaquin::engine {

namespace {

using wire::Presence;
constexpr Presence kRequired = Presence::required;
constexpr Presence kOptional = Presence::optional;
constexpr Presence kDefaulted = Presence::defaulted;

// A reading field: the stored records are written by their own writers, never by the table.
template <auto Ptr>
constexpr wire::FieldSpec rf(std::string_view name, Presence presence) {
    return wire::FieldSpec{name, presence, &wire::detail::read_member<Ptr>, nullptr};
}

// The document is parsed into a tree before it is read, so a key given twice counts once, with
// its last value.
constexpr wire::RecordSpec spec(std::string_view name, std::span<const wire::FieldSpec> fields) {
    return wire::RecordSpec{name, fields, wire::MemberRule::last_wins};
}

wire::Status read_coverage_pct(const wire::Reader& r, void* record) {
    double pct = 0;
    if (auto st = wire::read(r, pct); !st) return st;
    static_cast<CopyAnalysis*>(record)->coverage = pct / 100.0;
    return {};
}

constexpr wire::FieldSpec kOptionPhraseFields[] = {
    rf<&OptionPhrase::phrase>("phrase", kRequired),
    rf<&OptionPhrase::volume>("volume", kOptional),
    rf<&OptionPhrase::difficulty>("difficulty", kOptional),
    rf<&OptionPhrase::popularity>("popularity", kOptional),
    rf<&OptionPhrase::rank>("rank", kOptional),
    rf<&OptionPhrase::covered_by>("coveredBy", kRequired),
    rf<&OptionPhrase::fields>("fields", kDefaulted),
    rf<&OptionPhrase::words_split>("wordsSplit", kDefaulted),
    rf<&OptionPhrase::chance>("chance", kDefaulted),
};
constexpr wire::RecordSpec kOptionPhrase = spec("OptionPhrase", kOptionPhraseFields);

constexpr wire::FieldSpec kListingOptionFields[] = {
    rf<&ListingOption::id>("id", kRequired),
    rf<&ListingOption::label>("label", kRequired),
    rf<&ListingOption::recommended>("recommended", kRequired),
    rf<&ListingOption::custom>("custom", kRequired),
    rf<&ListingOption::listing>("listing", kRequired),
    rf<&ListingOption::reach>("reach", kRequired),
    rf<&ListingOption::difficulty>("difficulty", kRequired),
    rf<&ListingOption::reach_delta>("reachDelta", kRequired),
    rf<&ListingOption::difficulty_delta>("difficultyDelta", kRequired),
    rf<&ListingOption::expected_reach>("expectedReach", kOptional),
    rf<&ListingOption::expected_reach_delta>("expectedReachDelta", kOptional),
    rf<&ListingOption::rationale>("rationale", kRequired),
    rf<&ListingOption::phrases>("phrases", kRequired),
    rf<&ListingOption::problems>("problems", kRequired),
};
constexpr wire::RecordSpec kListingOption = spec("ListingOption", kListingOptionFields);

constexpr wire::FieldSpec kLocaleMetricsFields[] = {
    rf<&LocaleMetrics::current>("current", kDefaulted),
    rf<&LocaleMetrics::reach>("reach", kDefaulted),
    rf<&LocaleMetrics::current_reach>("currentReach", kDefaulted),
    rf<&LocaleMetrics::reach_delta>("reachDelta", kDefaulted),
    rf<&LocaleMetrics::changes>("changes", kDefaulted),
    rf<&LocaleMetrics::changed_fields>("changedFields", kDefaulted),
    rf<&LocaleMetrics::keywords_added>("keywordsAdded", kDefaulted),
    rf<&LocaleMetrics::keywords_removed>("keywordsRemoved", kDefaulted),
};
constexpr wire::RecordSpec kLocaleMetrics = spec("LocaleMetrics", kLocaleMetricsFields);

constexpr wire::FieldSpec kLocaleCandidateFields[] = {
    rf<&LocaleCandidate::phrase>("phrase", kRequired),
    rf<&LocaleCandidate::volume>("volume", kOptional),
    rf<&LocaleCandidate::difficulty>("difficulty", kOptional),
    rf<&LocaleCandidate::rank>("rank", kOptional),
    rf<&LocaleCandidate::score>("score", kRequired),
    rf<&LocaleCandidate::picked>("picked", kRequired),
};
constexpr wire::RecordSpec kLocaleCandidate = spec("LocaleCandidate", kLocaleCandidateFields);

constexpr wire::FieldSpec kLocaleCandidatesFields[] = {
    rf<&LocaleCandidates::keyword>("keyword", kRequired),
    rf<&LocaleCandidates::options>("options", kRequired),
};
constexpr wire::RecordSpec kLocaleCandidates = spec("LocaleCandidates", kLocaleCandidatesFields);

constexpr wire::FieldSpec kLocaleDraftFields[] = {
    rf<&LocaleDraft::locale>("locale", kRequired),
    rf<&LocaleDraft::market>("market", kRequired),
    rf<&LocaleDraft::listing>("listing", kRequired),
    rf<&LocaleDraft::candidates>("candidates", kRequired),
    rf<&LocaleDraft::status>("status", kRequired),
    rf<&LocaleDraft::stale>("stale", kRequired),
    rf<&LocaleDraft::notes>("notes", kOptional),
    rf<&LocaleDraft::metrics>("metrics", kDefaulted),
    rf<&LocaleDraft::edited_fields>("editedFields", kDefaulted),
};
constexpr wire::RecordSpec kLocaleDraft = spec("LocaleDraft", kLocaleDraftFields);

constexpr wire::FieldSpec kLocaleFailureFields[] = {
    rf<&LocaleFailure::locale>("locale", kRequired),
    rf<&LocaleFailure::reason>("reason", kRequired),
};
constexpr wire::RecordSpec kLocaleFailure = spec("LocaleFailure", kLocaleFailureFields);

constexpr wire::FieldSpec kFieldEditFields[] = {
    rf<&FieldEdit::locale>("locale", kRequired),
    rf<&FieldEdit::field>("field", kRequired),
    rf<&FieldEdit::before>("before", kOptional),
    rf<&FieldEdit::after>("after", kOptional),
};
constexpr wire::RecordSpec kFieldEdit = spec("FieldEdit", kFieldEditFields);

constexpr wire::FieldSpec kHistoryStepFields[] = {
    rf<&HistoryStep::label>("label", kRequired),
    rf<&HistoryStep::edits>("edits", kRequired),
};
constexpr wire::RecordSpec kHistoryStep = spec("HistoryStep", kHistoryStepFields);

constexpr wire::FieldSpec kEditHistoryFields[] = {
    rf<&EditHistory::undo>("undo", kDefaulted),
    rf<&EditHistory::redo>("redo", kDefaulted),
};
constexpr wire::RecordSpec kEditHistory = spec("EditHistory", kEditHistoryFields);

constexpr wire::FieldSpec kReviewChangeFields[] = {
    rf<&ReviewChange::id>("id", kRequired),
    rf<&ReviewChange::source>("source", kRequired),
    rf<&ReviewChange::part>("part", kRequired),
    rf<&ReviewChange::locale>("locale", kRequired),
    rf<&ReviewChange::field>("field", kRequired),
    rf<&ReviewChange::before>("before", kRequired),
    rf<&ReviewChange::after>("after", kRequired),
    rf<&ReviewChange::reason>("reason", kRequired),
    rf<&ReviewChange::severity>("severity", kRequired),
    rf<&ReviewChange::applied>("applied", kRequired),
    rf<&ReviewChange::undone>("undone", kRequired),
};
constexpr wire::RecordSpec kReviewChange = spec("ReviewChange", kReviewChangeFields);

constexpr wire::FieldSpec kReviewLookFields[] = {
    rf<&ReviewLook::part>("part", kRequired),
    rf<&ReviewLook::locale>("locale", kRequired),
    rf<&ReviewLook::field>("field", kRequired),
    rf<&ReviewLook::text>("text", kRequired),
    rf<&ReviewLook::problem>("problem", kRequired),
    rf<&ReviewLook::severity>("severity", kRequired),
};
constexpr wire::RecordSpec kReviewLook = spec("ReviewLook", kReviewLookFields);

constexpr wire::FieldSpec kReviewRunFields[] = {
    rf<&ReviewRun::part>("part", kRequired),
    rf<&ReviewRun::at>("at", kRequired),
    rf<&ReviewRun::locales>("locales", kRequired),
    rf<&ReviewRun::unfinished>("unfinished", kRequired),
    rf<&ReviewRun::error>("error", kOptional),
};
constexpr wire::RecordSpec kReviewRun = spec("ReviewRun", kReviewRunFields);

constexpr wire::FieldSpec kFinalReviewFields[] = {
    rf<&FinalReview::changes>("changes", kDefaulted),
    rf<&FinalReview::looks>("looks", kDefaulted),
    rf<&FinalReview::runs>("runs", kDefaulted),
    rf<&FinalReview::stale>("stale", kDefaulted),
};
constexpr wire::RecordSpec kFinalReview = spec("FinalReview", kFinalReviewFields);

constexpr wire::FieldSpec kPhraseDensityFields[] = {
    rf<&PhraseDensity::phrase>("phrase", kRequired),
    rf<&PhraseDensity::occurrences>("occurrences", kRequired),
    rf<&PhraseDensity::density>("density", kRequired),
    rf<&PhraseDensity::stuffed>("stuffed", kRequired),
};
constexpr wire::RecordSpec kPhraseDensity = spec("PhraseDensity", kPhraseDensityFields);

constexpr wire::FieldSpec kCopyAnalysisFields[] = {
    rf<&CopyAnalysis::field>("field", kRequired),
    rf<&CopyAnalysis::indexed>("indexed", kRequired),
    rf<&CopyAnalysis::chars>("chars", kRequired),
    rf<&CopyAnalysis::limit>("limit", kRequired),
    rf<&CopyAnalysis::words>("words", kRequired),
    wire::FieldSpec{"coveragePct", kOptional, &read_coverage_pct, nullptr},
    rf<&CopyAnalysis::phrases>("phrases", kRequired),
    rf<&CopyAnalysis::warnings>("warnings", kRequired),
};
constexpr wire::RecordSpec kCopyAnalysis = spec("CopyAnalysis", kCopyAnalysisFields);

constexpr wire::FieldSpec kListingCopyFields[] = {
    rf<&ListingCopy::description>("description", kDefaulted),
    rf<&ListingCopy::promotional_text>("promotionalText", kDefaulted),
    rf<&ListingCopy::publish_description>("publishDescription", kDefaulted),
    rf<&ListingCopy::publish_promotional_text>("publishPromotionalText", kDefaulted),
    rf<&ListingCopy::description_held>("descriptionHeld", kDefaulted),
    rf<&ListingCopy::promotional_text_held>("promotionalTextHeld", kDefaulted),
    rf<&ListingCopy::target_phrases>("targetPhrases", kDefaulted),
    rf<&ListingCopy::rationale>("rationale", kDefaulted),
    rf<&ListingCopy::analysis>("analysis", kDefaulted),
    rf<&ListingCopy::current_analysis>("currentAnalysis", kDefaulted),
};
constexpr wire::RecordSpec kListingCopy = spec("ListingCopy", kListingCopyFields);

constexpr wire::FieldSpec kListingLinksFields[] = {
    rf<&ListingLinks::whats_new>("whatsNew", kDefaulted),
    rf<&ListingLinks::marketing_url>("marketingUrl", kDefaulted),
    rf<&ListingLinks::support_url>("supportUrl", kDefaulted),
    rf<&ListingLinks::privacy_url>("privacyUrl", kDefaulted),
    rf<&ListingLinks::contact_email>("contactEmail", kDefaulted),
    rf<&ListingLinks::all_languages>("allLanguages", kDefaulted),
    rf<&ListingLinks::publish>("publish", kDefaulted),
};
constexpr wire::RecordSpec kListingLinks = spec("ListingLinks", kListingLinksFields);

constexpr wire::FieldSpec kNameRenameFields[] = {
    rf<&NameRename::locale>("locale", kRequired),
    rf<&NameRename::from>("from", kRequired),
    rf<&NameRename::to>("to", kOptional),
    rf<&NameRename::tried>("tried", kRequired),
    rf<&NameRename::proposals>("proposals", kOptional),
    rf<&NameRename::note>("note", kRequired),
};
constexpr wire::RecordSpec kNameRename = spec("NameRename", kNameRenameFields);

constexpr wire::FieldSpec kTextChecksFields[] = {
    rf<&TextChecks::current>("current", kDefaulted),
    rf<&TextChecks::options>("options", kDefaulted),
    rf<&TextChecks::locales>("locales", kDefaulted),
    rf<&TextChecks::copy>("copy", kDefaulted),
};
constexpr wire::RecordSpec kTextChecks = spec("TextChecks", kTextChecksFields);

constexpr wire::FieldSpec kRunErrorFields[] = {
    rf<&OptimizerRunError::kind>("kind", kRequired),
    rf<&OptimizerRunError::message>("message", kRequired),
    rf<&OptimizerRunError::at>("at", kRequired),
};
constexpr wire::RecordSpec kRunError = spec("OptimizerRunError", kRunErrorFields);

constexpr wire::FieldSpec kPhraseMetricFields[] = {
    rf<&PhraseMetric::phrase>("phrase", kRequired),
    rf<&PhraseMetric::volume>("volume", kOptional),
    rf<&PhraseMetric::difficulty>("difficulty", kOptional),
    rf<&PhraseMetric::popularity>("popularity", kOptional),
    rf<&PhraseMetric::rank>("rank", kOptional),
};
constexpr wire::RecordSpec kPhraseMetric = spec("PhraseMetric", kPhraseMetricFields);

constexpr wire::FieldSpec kStateFields[] = {
    rf<&OptimizerState::project_id>("projectId", kRequired),
    rf<&OptimizerState::store>("store", kRequired),
    rf<&OptimizerState::step>("step", kRequired),
    rf<&OptimizerState::main_locale>("mainLocale", kOptional),
    rf<&OptimizerState::main_market>("mainMarket", kOptional),
    rf<&OptimizerState::current>("current", kRequired),
    rf<&OptimizerState::options>("options", kRequired),
    rf<&OptimizerState::chosen_option_id>("chosenOptionId", kOptional),
    rf<&OptimizerState::core_phrases>("corePhrases", kRequired),
    rf<&OptimizerState::locales>("locales", kRequired),
    rf<&OptimizerState::stale>("stale", kRequired),
    rf<&OptimizerState::last_published_at>("lastPublishedAt", kOptional),
    rf<&OptimizerState::last_published_version>("lastPublishedVersion", kOptional),
    rf<&OptimizerState::rationale>("rationale", kOptional),
    rf<&OptimizerState::copy>("copy", kDefaulted),
    rf<&OptimizerState::last_error>("lastError", kDefaulted),
    rf<&OptimizerState::failed_locales>("failedLocales", kDefaulted),
    rf<&OptimizerState::localize_scope>("localizeScope", kDefaulted),
    rf<&OptimizerState::links>("links", kDefaulted),
    rf<&OptimizerState::review>("review", kDefaulted),
    rf<&OptimizerState::history>("history", kDefaulted),
    rf<&OptimizerState::renames>("renames", kDefaulted),
    rf<&OptimizerState::console_linked>("consoleLinked", kDefaulted),
    rf<&OptimizerState::keywords_unknown>("keywordsUnknown", kDefaulted),
    rf<&OptimizerState::verdict>("verdict", kDefaulted),
    rf<&OptimizerState::text_checks>("textChecks", kDefaulted),
};
constexpr wire::RecordSpec kState = spec("OptimizerState", kStateFields);

constexpr wire::FieldSpec kDocFields[] = {
    rf<&OptimizerDoc::state>("state", kRequired),
    rf<&OptimizerDoc::measured>("measured", kDefaulted),
    rf<&OptimizerDoc::next_option>("nextOption", kDefaulted),
    rf<&OptimizerDoc::brand_terms>("brandTerms", kDefaulted),
    rf<&OptimizerDoc::last_publish>("lastPublish", kDefaulted),
    rf<&OptimizerDoc::strength>("strength", kDefaulted),
    rf<&OptimizerDoc::winnability>("winnability", kDefaulted),
};
constexpr wire::RecordSpec kDoc = spec("OptimizerDoc", kDocFields);

}  // namespace

#define VQ_OPTIMIZER_READER(Type, Spec) \
    wire::Status read(const wire::Reader& r, Type& out) { return wire::read_record(r, Spec, out); }

VQ_OPTIMIZER_READER(OptionPhrase, kOptionPhrase)
VQ_OPTIMIZER_READER(ListingOption, kListingOption)
VQ_OPTIMIZER_READER(LocaleMetrics, kLocaleMetrics)
VQ_OPTIMIZER_READER(LocaleCandidate, kLocaleCandidate)
VQ_OPTIMIZER_READER(LocaleCandidates, kLocaleCandidates)
VQ_OPTIMIZER_READER(LocaleDraft, kLocaleDraft)
VQ_OPTIMIZER_READER(LocaleFailure, kLocaleFailure)
VQ_OPTIMIZER_READER(FieldEdit, kFieldEdit)
VQ_OPTIMIZER_READER(HistoryStep, kHistoryStep)
VQ_OPTIMIZER_READER(EditHistory, kEditHistory)
VQ_OPTIMIZER_READER(ReviewChange, kReviewChange)
VQ_OPTIMIZER_READER(ReviewLook, kReviewLook)
VQ_OPTIMIZER_READER(ReviewRun, kReviewRun)
VQ_OPTIMIZER_READER(FinalReview, kFinalReview)
VQ_OPTIMIZER_READER(PhraseDensity, kPhraseDensity)
VQ_OPTIMIZER_READER(CopyAnalysis, kCopyAnalysis)
VQ_OPTIMIZER_READER(ListingCopy, kListingCopy)
VQ_OPTIMIZER_READER(ListingLinks, kListingLinks)
VQ_OPTIMIZER_READER(NameRename, kNameRename)
VQ_OPTIMIZER_READER(TextChecks, kTextChecks)
VQ_OPTIMIZER_READER(OptimizerRunError, kRunError)
VQ_OPTIMIZER_READER(PhraseMetric, kPhraseMetric)
VQ_OPTIMIZER_READER(OptimizerState, kState)
VQ_OPTIMIZER_READER(OptimizerDoc, kDoc)

#undef VQ_OPTIMIZER_READER

wire::Decoded<OptimizerDoc> optimizer_doc_from_value(const nlohmann::json& value) {
    auto tree = wire::from_json(value);
    if (!tree) return unexpected(wire::DecodeError{std::move(tree).error()});
    return wire::decode<OptimizerDoc>(*tree);
}

OptimizerDoc fresh_optimizer_doc(std::int64_t project_id, Store store) {
    OptimizerDoc doc;
    doc.state.project_id = std::to_string(project_id);
    doc.state.store = store;
    doc.next_option = 1;
    return doc;
}

}  // namespace vorlaquin::engine

namespace vorlaquin::rules {

namespace {
using engine::wire::Presence;

template <auto Ptr>
constexpr engine::wire::FieldSpec rules_field(std::string_view name, Presence presence) {
    return engine::wire::FieldSpec{name, presence, &engine::wire::detail::read_member<Ptr>,
                                   nullptr};
}

constexpr engine::wire::FieldSpec kListingCheckFields[] = {
    rules_field<&ListingCheck::field>("field", Presence::required),
    rules_field<&ListingCheck::level>("level", Presence::required),
    rules_field<&ListingCheck::kind>("kind", Presence::required),
    rules_field<&ListingCheck::words>("words", Presence::required),
    rules_field<&ListingCheck::count>("count", Presence::optional),
    rules_field<&ListingCheck::other>("other", Presence::optional),
    rules_field<&ListingCheck::message>("message", Presence::required),
};
constexpr engine::wire::RecordSpec kListingCheck{"ListingCheck", kListingCheckFields,
                                                 engine::wire::MemberRule::last_wins};

constexpr engine::wire::FieldSpec kWinnabilityFields[] = {
    rules_field<&WinnabilityTables::midpoint>("midpoint", Presence::required),
    rules_field<&WinnabilityTables::width>("width", Presence::required),
    rules_field<&WinnabilityTables::ranked_top>("ranked_top", Presence::required),
    rules_field<&WinnabilityTables::ranked_within>("ranked_within", Presence::required),
    rules_field<&WinnabilityTables::ranked_floor>("ranked_floor", Presence::required),
    rules_field<&WinnabilityTables::winnable>("winnable", Presence::required),
    rules_field<&WinnabilityTables::title_min_share>("title_min_share", Presence::required),
    rules_field<&WinnabilityTables::title_min_points>("title_min_points", Presence::required),
};
constexpr engine::wire::RecordSpec kWinnability{"WinnabilityTables", kWinnabilityFields,
                                                engine::wire::MemberRule::last_wins};
}  // namespace

engine::wire::Status read(const engine::wire::Reader& r, ListingCheck& out) {
    return engine::wire::read_record(r, kListingCheck, out);
}

engine::wire::Status read(const engine::wire::Reader& r, WinnabilityTables& out) {
    return engine::wire::read_record(r, kWinnability, out);
}

}  // namespace vorlaquin::rules
