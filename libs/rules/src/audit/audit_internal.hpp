// The steps of score_audit_country, each in its own file, and the small conventions they share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "vorlaquin/rules/audit_scoring.hpp"

namespace vorlaquin::rules::audit {

// A phrase with known demand; the list is ordered by demand descending, then phrase by bytes.
struct DemandEntry {
    std::string phrase;
    std::uint8_t demand = 0;
};

// Points as a 0..100 score: half away from zero, clamped, NaN as 0.
inline std::uint8_t points_score(double points) {
    const double rounded = std::round(points);
    if (!(rounded > 0.0)) return 0;
    return static_cast<std::uint8_t>(std::min(rounded, 100.0));
}

// A 0..1 value as a 0..100 score.
inline std::uint8_t to_score(double unit) {
    return points_score(unit * 100.0);
}

inline std::uint32_t saturating_u32(std::uint64_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// At most `n` entries (a 64-bit count from the tables).
inline std::size_t first_n(std::size_t size, std::uint64_t n) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(size, n));
}

// Ranked at or above (numerically at most) `limit`.
inline bool ranked_within(const AuditPhrase& phrase, std::uint32_t limit) {
    return phrase.rank && *phrase.rank <= limit;
}

// The competitor rows, the app's own search result and the brand lists the listing issues read.
struct CompetitorSet {
    std::vector<AuditCompetitor> rows;
    std::optional<AppSummary> you;
    std::vector<std::string> brands;     // brands of the rows from other developers
    std::vector<std::string> own_names;  // the `you` name and its brand; empty without `you`
};

std::vector<DemandEntry> demand_list(std::span<const AuditPhrase> phrases);
CompetitorSet build_competitors(const AuditScoreInput& input, const AuditTables& tables);
AuditCompetition score_competition(const AuditScoreInput& input, const AuditTables& tables);
// Fills listing and issues; leaves them empty when no listing was read.
void score_listing(const AuditScoreInput& input, const AuditTables& tables,
                   std::span<const DemandEntry> demand, const CompetitorSet& competitors,
                   AuditScores& out);
// The gap phrases (demand at least lists.gap_min_demand, not ranked within lists.gap_rank), in
// input order.
std::vector<const AuditPhrase*> gap_phrases(std::span<const AuditPhrase> phrases,
                                            const ListTables& lists);
// Fills top, gaps, gap_count, winnable and winnable_status.
void build_phrase_lists(const AuditScoreInput& input, const AuditTables& tables, AuditScores& out);

}  // namespace vorlaquin::rules::audit
