// The listing audit of one app in one country, without AI: how well the app ranks for the phrases
// people search (rankings), how well its listing text carries them (listing), how beatable the apps
// ahead are (competition), one overall score, a verdict that says what to do next, the issues to
// fix, the phrase lists to show and the competitors.
//
// score_audit_country is a pure function of the data the audit workflow gathered and of the audit
// tuning (audit_tables.hpp); it also reads the process-wide generic-word set (text_fold.hpp), so
// the scoring tables must be loaded first. It never fails and may run on any thread.
//
// Every 0..100 score is a 0..1 value times 100, rounded half away from zero and clamped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/rules/audit_tables.hpp"
#include "vorlaquin/rules/listing.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {

// Wire values in declaration order.
enum class AuditVerdictId { pivot, localize, align, fine };
enum class AuditEase { easy, passable, hard };
enum class AuditWinnableStatus { listed, none_winnable, unknown_strength, unavailable };
enum class AuditHeadPosition { at_start, later, scattered };
enum class AuditSeverity { bad, warn };
enum class AuditIssueKind {
    top_phrase_missing,
    name_no_phrase,
    name_not_top_phrase,
    name_starts_elsewhere,
    subtitle_repeats_name,
    keywords_repeat,
    keywords_ignored_words,
    keywords_unmatched,
    keywords_room,
    empty_field,
    device_words,
    full_missing_phrases,
    stuffing,
    not_localized,
    competitor_brand,
    keywords_spacing,
};
enum class AuditActionId {
    keywords,
    names,
    names_localize,
    copy,
    copy_localize,
    screens,
    screens_localize,
    store,
};

// The wire names of each enumeration, indexed by its values; the API declarations print them as
// the enumerations' string unions.
inline constexpr std::array<std::string_view, 4> kAuditVerdictWireNames{"pivot", "localize",
                                                                        "align", "fine"};
inline constexpr std::array<std::string_view, 3> kAuditEaseWireNames{"easy", "passable", "hard"};
inline constexpr std::array<std::string_view, 4> kAuditWinnableStatusWireNames{
    "listed", "none_winnable", "unknown_strength", "unavailable"};
inline constexpr std::array<std::string_view, 3> kAuditHeadPositionWireNames{"at_start", "later",
                                                                             "scattered"};
inline constexpr std::array<std::string_view, 2> kAuditSeverityWireNames{"bad", "warn"};
inline constexpr std::array<std::string_view, 16> kAuditIssueKindWireNames{"top_phrase_missing",
                                                                           "name_no_phrase",
                                                                           "name_not_top_phrase",
                                                                           "name_starts_elsewhere",
                                                                           "subtitle_repeats_name",
                                                                           "keywords_repeat",
                                                                           "keywords_ignored_words",
                                                                           "keywords_unmatched",
                                                                           "keywords_room",
                                                                           "empty_field",
                                                                           "device_words",
                                                                           "full_missing_phrases",
                                                                           "stuffing",
                                                                           "not_localized",
                                                                           "competitor_brand",
                                                                           "keywords_spacing"};
inline constexpr std::array<std::string_view, 8> kAuditActionIdWireNames{
    "keywords",      "names",   "names_localize",   "copy",
    "copy_localize", "screens", "screens_localize", "store"};

std::string_view audit_wire_name(AuditVerdictId id);
std::string_view audit_wire_name(AuditEase ease);
std::string_view audit_wire_name(AuditWinnableStatus status);
std::string_view audit_wire_name(AuditHeadPosition position);
std::string_view audit_wire_name(AuditSeverity severity);
std::string_view audit_wire_name(AuditIssueKind kind);
std::string_view audit_wire_name(AuditActionId action);
// The verdict of its wire word (stored country results), exactly; anything else gives none.
std::optional<AuditVerdictId> parse_audit_verdict(std::string_view word);

// One tracked phrase in the country.
struct AuditPhrase {
    std::string phrase;
    std::vector<AppSummary> results;         // the store's search results, best first
    std::optional<std::uint32_t> rank;       // the app's rank, 1 = first; none when unranked
    std::optional<std::uint8_t> difficulty;  // 0..100
    std::uint8_t demand = 0;                 // 0..100; 0 means no known demand
};

struct AuditScoreInput {
    Store store = Store::apple;
    std::optional<std::string> app_id;     // recognises the app in search results
    std::optional<std::string> developer;  // the app's developer name
    bool rank_scored = false;  // the project has a store app and is not a brainstorm project
    bool localized = true;     // the listing read is in the country's own language
    std::vector<AuditPhrase> phrases;  // in their stored order
    std::optional<Listing> listing;    // the live listing; none when not read
    double own_rating_count = 0;       // App Store strength in the competition section
    std::optional<double> strength;    // on the winnability scale; none when unknown
    std::optional<WinnabilityTables> winnability;
    std::vector<std::string> dismissed;          // app ids the owner dismissed
    std::vector<AppSummary> manual_competitors;  // added by the owner, in their order
};

struct AuditRankings {
    std::optional<std::uint8_t> score;
    std::uint32_t top10 = 0;
    std::uint32_t top30 = 0;
    std::uint32_t found = 0;
    std::uint32_t phrases = 0;
    bool operator==(const AuditRankings&) const = default;
};

struct AuditField {
    ListingField field = ListingField::title;
    std::optional<std::uint8_t> score;
    std::vector<std::string> holds;    // searched words (phrases for Google Play descriptions)
    std::vector<std::string> missing;  // most demand first, at most issues.max_words
    bool operator==(const AuditField&) const = default;
};

struct AuditHead {
    std::string phrase;
    std::uint8_t demand = 0;
    AuditHeadPosition position = AuditHeadPosition::at_start;
    bool operator==(const AuditHead&) const = default;
};

struct AuditListing {
    std::optional<std::uint8_t> score;
    std::vector<AuditField> fields;
    std::optional<AuditHead> head;
    bool operator==(const AuditListing&) const = default;
};

struct AuditBestChance {
    std::string phrase;
    std::optional<std::uint32_t> rank;
    std::uint8_t demand = 0;
    std::optional<std::string> gate;  // the name of the app that sets the bar; none without rivals
    std::uint8_t beatability = 0;     // 0..100
    AuditEase ease = AuditEase::hard;
    bool operator==(const AuditBestChance&) const = default;
};

struct AuditCompetition {
    std::optional<std::uint8_t> score;
    std::optional<AuditEase> ease;
    std::uint32_t contested = 0;
    std::uint32_t beatable = 0;
    std::uint32_t top3 = 0;
    std::optional<AuditBestChance> best_chance;  // "bestChance" on the wire
    bool operator==(const AuditCompetition&) const = default;
};

// phrase, demand and count are none, words empty and flag false unless the issue kind sets them.
struct AuditIssue {
    AuditIssueKind kind = AuditIssueKind::top_phrase_missing;
    AuditSeverity severity = AuditSeverity::warn;
    std::optional<ListingField> field;
    std::optional<std::string> phrase;
    std::optional<std::uint8_t> demand;
    std::vector<std::string> words;
    std::optional<std::uint32_t> count;
    bool flag = false;
    AuditActionId action = AuditActionId::names;
    bool operator==(const AuditIssue&) const = default;
};

// A row of the top phrases and of the gaps.
struct AuditPhraseRow {
    std::string phrase;
    std::uint8_t demand = 0;
    std::optional<std::uint32_t> rank;
    std::optional<std::uint8_t> difficulty;
    std::optional<bool> covered;  // none when no listing was read
    bool operator==(const AuditPhraseRow&) const = default;
};

// A competitor row; the audit workflow adds the app facts beside it.
struct AuditCompetitor {
    AppSummary app;
    std::uint32_t top10 = 0;                 // phrases whose first 10 results list it
    std::optional<std::uint32_t> best_rank;  // none for a manual entry never seen in a top 10
    bool same_developer = false;
    bool manual = false;
    std::uint32_t ahead = 0;  // phrases where it outranks the app
    std::optional<double> avg_rank;
    bool operator==(const AuditCompetitor&) const = default;
};

struct AuditWinnable {
    std::string phrase;
    std::uint8_t demand = 0;
    std::uint8_t difficulty = 0;
    std::optional<std::uint32_t> rank;
    std::uint8_t chance = 0;  // 0..100
    bool operator==(const AuditWinnable&) const = default;
};

struct AuditScores {
    AuditRankings rankings;
    std::optional<double> avg_rank;  // mean rank over the ranked phrases
    AuditListing listing;
    AuditCompetition competition;
    std::optional<std::uint8_t> total;
    std::optional<AuditVerdictId> verdict;
    std::vector<AuditIssue> issues;  // "bad" first, production order within a severity
    std::vector<AuditPhraseRow> top;
    std::vector<AuditPhraseRow> gaps;
    std::uint32_t gap_count = 0;
    std::vector<AuditCompetitor> competitors;
    std::optional<AppSummary> you;  // the app itself as found in the search results
    std::vector<AuditWinnable> winnable;
    AuditWinnableStatus winnable_status = AuditWinnableStatus::unavailable;
};

AuditScores score_audit_country(const AuditScoreInput& input, const AuditTables& tables);

// How often the phrase occurs in the text: non-overlapping substrings of the joined form for a
// phrase in a script without spaces, else runs of its singular words (overlapping runs count).
// 0 for a phrase without words; saturates.
std::uint32_t count_phrase_occurrences(const TextIndex& text, std::string_view phrase);

// The first index where the phrase's singular words occur as a consecutive run of `words`; none
// when they do not, when the phrase has no words or is in a script without spaces.
std::optional<std::size_t> has_phrase_tokens(std::span<const std::string> words,
                                             std::string_view phrase);

}  // namespace vorlaquin::rules
