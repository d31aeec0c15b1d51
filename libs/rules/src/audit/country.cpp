#include <algorithm>
#include <array>

#include "audit/audit_internal.hpp"

namespace vorlaquin::rules {
namespace {

template <std::size_t N, class E>
std::string_view name_of(const std::array<std::string_view, N>& names, E value) {
    return names[static_cast<std::size_t>(value)];
}

AuditRankings score_rankings(const AuditScoreInput& input, const AuditTables& tables) {
    AuditRankings r;
    std::uint64_t found = 0, top10 = 0, top30 = 0;
    double weighted = 0, weights = 0;
    for (const auto& p : input.phrases) {
        const double w = static_cast<double>(p.demand) + 1.0;
        weights += w;
        if (!p.rank) continue;
        ++found;
        if (*p.rank >= 1 && *p.rank <= 10) ++top10;
        if (*p.rank >= 1 && *p.rank <= 30) ++top30;
        weighted += w * attention_share(p.rank, tables.visibility);
    }
    r.phrases = audit::saturating_u32(input.phrases.size());
    r.found = audit::saturating_u32(found);
    r.top10 = audit::saturating_u32(top10);
    r.top30 = audit::saturating_u32(top30);
    if (input.rank_scored && !input.phrases.empty()) r.score = audit::to_score(weighted / weights);
    return r;
}

std::optional<std::uint8_t> overall_total(const AuditScores& s, const AuditTables& tables) {
    const std::array<std::pair<double, std::optional<std::uint8_t>>, 3> sections{{
        {tables.weights.rankings, s.rankings.score},
        {tables.weights.listing, s.listing.score},
        {tables.weights.competition, s.competition.score},
    }};
    double weight_sum = 0, weighted = 0;
    for (const auto& [weight, score] : sections) {
        if (!score || !(weight > 0.0)) continue;
        weight_sum += weight;
        weighted += weight * static_cast<double>(*score);
    }
    if (!(weight_sum > 0.0)) return std::nullopt;
    double total = weighted / weight_sum;
    if (s.rankings.score) {
        total = std::min(total, static_cast<double>(*s.rankings.score) + tables.cap_over_rankings);
    }
    return audit::points_score(total);
}

std::optional<AuditVerdictId> verdict(const AuditScoreInput& input, const AuditScores& s,
                                      const AuditTables& tables) {
    const auto& v = tables.verdict;
    const auto listing = s.listing.score;
    const auto rankings = s.rankings.score;
    if (!listing && !rankings) return std::nullopt;
    if (!input.localized && listing && *listing < v.align_listing) return AuditVerdictId::localize;
    if ((listing && *listing < v.pivot_listing) || (rankings && *rankings < v.pivot_rankings)) {
        return AuditVerdictId::pivot;
    }
    if ((listing && *listing < v.align_listing) || (rankings && *rankings < v.align_rankings)) {
        return AuditVerdictId::align;
    }
    std::uint64_t wanted_gaps = 0;
    for (const AuditPhrase* gap : audit::gap_phrases(input.phrases, tables.lists)) {
        if (gap->demand >= v.gap_demand) ++wanted_gaps;
    }
    return wanted_gaps >= v.gap_count ? AuditVerdictId::align : AuditVerdictId::fine;
}

}  // namespace

std::string_view audit_wire_name(AuditVerdictId id) {
    return name_of(kAuditVerdictWireNames, id);
}
std::string_view audit_wire_name(AuditEase ease) {
    return name_of(kAuditEaseWireNames, ease);
}
std::string_view audit_wire_name(AuditWinnableStatus status) {
    return name_of(kAuditWinnableStatusWireNames, status);
}
std::string_view audit_wire_name(AuditHeadPosition position) {
    return name_of(kAuditHeadPositionWireNames, position);
}
std::string_view audit_wire_name(AuditSeverity severity) {
    return name_of(kAuditSeverityWireNames, severity);
}
std::string_view audit_wire_name(AuditIssueKind kind) {
    return name_of(kAuditIssueKindWireNames, kind);
}
std::string_view audit_wire_name(AuditActionId action) {
    return name_of(kAuditActionIdWireNames, action);
}

std::optional<AuditVerdictId> parse_audit_verdict(std::string_view word) {
    for (std::size_t i = 0; i < kAuditVerdictWireNames.size(); ++i) {
        if (kAuditVerdictWireNames[i] == word) return static_cast<AuditVerdictId>(i);
    }
    return std::nullopt;
}

namespace audit {

std::vector<DemandEntry> demand_list(std::span<const AuditPhrase> phrases) {
    std::vector<DemandEntry> list;
    for (const auto& p : phrases) {
        if (p.demand > 0) list.push_back({p.phrase, p.demand});
    }
    std::stable_sort(list.begin(), list.end(), [](const DemandEntry& a, const DemandEntry& b) {
        if (a.demand != b.demand) return a.demand > b.demand;
        return a.phrase < b.phrase;
    });
    list.erase(std::unique(
                   list.begin(), list.end(),
                   [](const DemandEntry& a, const DemandEntry& b) { return a.phrase == b.phrase; }),
               list.end());
    return list;
}

std::vector<const AuditPhrase*> gap_phrases(std::span<const AuditPhrase> phrases,
                                            const ListTables& lists) {
    std::vector<const AuditPhrase*> gaps;
    for (const auto& p : phrases) {
        if (p.demand >= lists.gap_min_demand && !ranked_within(p, lists.gap_rank)) {
            gaps.push_back(&p);
        }
    }
    return gaps;
}

}  // namespace audit

AuditScores score_audit_country(const AuditScoreInput& input, const AuditTables& tables) {
    AuditScores s;
    s.rankings = score_rankings(input, tables);
    const auto demand = audit::demand_list(input.phrases);
    audit::CompetitorSet competitors = audit::build_competitors(input, tables);
    audit::score_listing(input, tables, demand, competitors, s);
    s.competition = audit::score_competition(input, tables);
    s.total = overall_total(s, tables);
    s.verdict = verdict(input, s, tables);
    audit::build_phrase_lists(input, tables, s);

    double rank_sum = 0;
    std::size_t ranked = 0;
    for (const auto& p : input.phrases) {
        if (!p.rank) continue;
        rank_sum += *p.rank;
        ++ranked;
    }
    if (ranked > 0) s.avg_rank = rank_sum / static_cast<double>(ranked);
    s.competitors = std::move(competitors.rows);
    s.you = std::move(competitors.you);
    return s;
}

}  // namespace vorlaquin::rules
