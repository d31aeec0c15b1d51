// The tuning of the listing audit: every weight, share, threshold, list size and word list that the
// per-country audit scoring and the cross-country totals read. It travels as the `audit_v2` record
// of the scoring tables (scoring_tables.hpp), where every key is required (no defaults), and is
// checked by validate_scoring_tables. Read-only after loading; safe on any thread.
//
// Widths: counts are unsigned 64-bit, ranks unsigned 32-bit, scores unsigned 8-bit (0..100),
// shares doubles 0..1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlaquin::rules {

// One point of a rank curve; curves are lists in ascending rank.
struct CurvePoint {
    std::uint32_t rank = 0;
    double value = 0;
};

struct SectionWeights {
    double rankings = 0;
    double listing = 0;
    double competition = 0;
};

struct CompetitionTables {
    std::vector<CurvePoint> reach;   // reach by the app's rank, step lookup
    double reach_unranked = 0;       // reach when unranked or past the last point
    std::uint32_t lead_rank = 0;     // ranked at or above it: held, not contested
    std::uint64_t rivals_top = 0;    // window of apps ahead that is looked at
    std::uint64_t gate_rival = 0;    // which rival (1 = weakest) sets the bar
    double strength_decades = 0;     // decades of strength ratio that make a rival unbeatable
    double installs_per_rating = 0;  // Google Play installs per rating-equivalent
    double beatable = 0;             // beatability at or above it counts as beatable
    std::uint8_t easy = 0;
    std::uint8_t passable = 0;
};

struct IssueTables {
    std::uint64_t keyword_free_chars = 0;
    std::uint64_t unmatched_words = 0;
    std::uint64_t repeat_min_chars = 0;
    std::uint64_t max_words = 0;
    std::vector<std::string> ignored_words;  // folded, singular keyword tokens the store ignores
    std::vector<std::string> device_words;
};

struct ListTables {
    std::uint64_t top = 0;
    std::uint64_t gaps = 0;
    std::uint64_t competitors = 0;
    std::uint64_t competitor_few_phrases = 0;
    std::uint32_t top_rank = 0;
    std::uint32_t gap_rank = 0;
    std::uint32_t competitor_min_top = 0;
    std::uint8_t gap_min_demand = 0;
};

struct MetaTables {
    double min_weight = 0;
    double pivot_share = 0;
    double align_share = 0;
};

struct NameTables {
    double coverage_share = 0;
    double at_start = 0;
    double later = 0;
    double scattered = 0;
};

struct FieldTriple {
    double name = 0;
    double subtitle = 0;
    double keywords = 0;
};

struct AppleListingTables {
    FieldTriple weights;
    FieldTriple floors;  // fewest top words a field is judged on
};

struct PlayFieldWeights {
    double title = 0;
    double short_ = 0;  // "short" on the wire
    double full = 0;
};

struct PlayListingTables {
    PlayFieldWeights weights;
    std::uint64_t short_top = 0;
    std::uint64_t full_top = 0;
    std::uint64_t missing_top = 0;
    double short_exact = 0;
    double short_words = 0;
    double full_repeat = 0;
    double full_once = 0;
    double full_words = 0;
    std::uint32_t full_repeat_min = 0;
    std::uint32_t stuffing_repeats = 0;
};

struct AuditVerdictTables {
    std::uint8_t pivot_listing = 0;
    std::uint8_t pivot_rankings = 0;
    std::uint8_t align_listing = 0;
    std::uint8_t align_rankings = 0;
    std::uint8_t gap_demand = 0;
    std::uint64_t gap_count = 0;
};

struct AuditTables {
    SectionWeights weights;
    CompetitionTables competition;
    IssueTables issues;
    ListTables lists;
    MetaTables meta;
    NameTables name;
    AppleListingTables apple;
    PlayListingTables play;
    AuditVerdictTables verdict;
    std::vector<CurvePoint> visibility;  // attention share by rank
    std::uint8_t cap_over_rankings = 0;  // points the total may exceed the rankings score by
    std::uint8_t drop_alert_points = 0;
};

// The audit checks, appended to `problems` in their fixed order (validate_scoring_tables runs them
// when the record is present).
void check_audit_tables(const AuditTables& tables, std::vector<std::string>& problems);

// The share of a search's attention that a rank receives on a curve: the first point's value at or
// before its rank, linear between neighbouring points, 0 beyond the last point, for no rank and for
// an empty curve.
double attention_share(std::optional<std::uint32_t> rank, std::span<const CurvePoint> curve);

}  // namespace vorlaquin::rules
