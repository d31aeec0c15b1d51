#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <set>

#include "audit/audit_internal.hpp"
#include "vorlaquin/rules/coverage.hpp"
#include "vorlaquin/rules/text_match.hpp"

namespace vorlaquin::rules::audit {
namespace {

// Demand descending, then rank ascending with unranked last, then phrase by bytes.
bool row_before(const AuditPhrase* a, const AuditPhrase* b) {
    if (a->demand != b->demand) return a->demand > b->demand;
    if (a->rank != b->rank) {
        if (!a->rank || !b->rank) return a->rank.has_value();
        return *a->rank < *b->rank;
    }
    return a->phrase < b->phrase;
}

// The listing's searchable fields as one index; none without a listing.
std::optional<TextIndex> searchable_index(const AuditScoreInput& input) {
    if (!input.listing) return std::nullopt;
    const Listing& l = *input.listing;
    const auto view = [](const std::optional<std::string>& text) {
        return text ? std::optional<std::string_view>(*text) : std::nullopt;
    };
    const bool google = input.store == Store::google;
    const std::array<std::optional<std::string_view>, 3> fields{
        view(l.title), view(google ? l.short_description : l.subtitle),
        view(google ? l.description : l.keywords)};
    return index_texts(fields);
}

std::vector<AuditPhraseRow> rows_of(std::vector<const AuditPhrase*> phrases, std::uint64_t limit,
                                    const std::optional<TextIndex>& listing) {
    std::stable_sort(phrases.begin(), phrases.end(), row_before);
    phrases.resize(first_n(phrases.size(), limit));
    std::vector<AuditPhraseRow> rows;
    for (const AuditPhrase* p : phrases) {
        std::optional<bool> covered;
        if (listing) covered = contains_phrase_terms(*listing, p->phrase);
        rows.push_back({p->phrase, p->demand, p->rank, p->difficulty, covered});
    }
    return rows;
}


struct Candidate {
    const AuditPhrase* phrase;
    double chance;
    double key;
};

}  // namespace

void build_phrase_lists(const AuditScoreInput& input, const AuditTables& tables, AuditScores& out) {
    const ListTables& lists = tables.lists;
    const auto listing = searchable_index(input);

    std::vector<const AuditPhrase*> top;
    for (const auto& p : input.phrases) {
        if (ranked_within(p, lists.top_rank)) top.push_back(&p);
    }
    out.top = rows_of(std::move(top), lists.top, listing);
    auto gaps = gap_phrases(input.phrases, lists);
    out.gap_count = saturating_u32(gaps.size());
    out.gaps = rows_of(std::move(gaps), lists.gaps, listing);

    out.winnable.clear();
    if (!input.winnability) {
        out.winnable_status = AuditWinnableStatus::unavailable;
        return;
    }
    if (!input.strength) {
        out.winnable_status = AuditWinnableStatus::unknown_strength;
        return;
    }
    std::vector<Candidate> kept;
    bool any_candidate = false;
    for (const auto& p : input.phrases) {
        if (p.demand == 0 || !p.difficulty || ranked_within(p, lists.top_rank)) continue;
        any_candidate = true;
        const double chance =
            win_chance(*p.difficulty, p.rank, *input.strength, *input.winnability);
        if (chance >= input.winnability->winnable) {
            kept.push_back({&p, chance, static_cast<double>(p.demand) * chance});
        }
    }
    if (!any_candidate) {
        out.winnable_status = AuditWinnableStatus::unavailable;
        return;
    }
    if (kept.empty()) {
        out.winnable_status = AuditWinnableStatus::none_winnable;
        return;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        const auto order = std::strong_order(b.key, a.key);
        if (order != 0) return order < 0;
        return a.phrase->phrase < b.phrase->phrase;
    });
    std::set<std::string_view> seen;
    for (const Candidate& c : kept) {
        if (out.winnable.size() >= first_n(kept.size(), lists.gaps)) break;
        if (!seen.insert(c.phrase->phrase).second) continue;
        out.winnable.push_back({c.phrase->phrase, c.phrase->demand, *c.phrase->difficulty,
                                c.phrase->rank, to_score(c.chance)});
    }
    out.winnable_status = AuditWinnableStatus::listed;
}

}  // namespace vorlaquin::rules::audit
