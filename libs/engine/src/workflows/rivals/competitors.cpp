#include <algorithm>
#include <compare>
#include <unordered_map>
#include <unordered_set>

#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/netkit/store_link.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::size_t kCountedEntries = 10;
constexpr std::size_t kRowsPerGroup = 15;

struct CompetitorTally {
    AppSummary summary;
    double score = 0;
    double gap = 0;
    std::uint32_t ahead = 0;
    std::uint32_t missing = 0;
    std::uint32_t count = 0;
    std::uint32_t rank_sum = 0;
};

struct PhrasePage {
    const storage::SerpSnapshot* snapshot = nullptr;
    bool listing = false;
};

// Score descending (IEEE total order), then rating count descending, then app id ascending.
bool by_score(const CompetitorTally* a, const CompetitorTally* b) {
    if (const auto c = std::strong_order(b->score, a->score); c != 0) return c < 0;
    if (a->summary.rating_count != b->summary.rating_count) {
        return a->summary.rating_count > b->summary.rating_count;
    }
    return a->summary.id < b->summary.id;
}

bool by_gap(const CompetitorTally* a, const CompetitorTally* b) {
    if (const auto c = std::strong_order(b->gap, a->gap); c != 0) return c < 0;
    if (a->missing != b->missing) return a->missing > b->missing;
    return by_score(a, b);
}

CompetitorRow row_of(const CompetitorTally& t, CompetitorRelation relation, bool with_gap) {
    CompetitorRow row;
    row.app = netkit::sanitize_app_summary(t.summary);
    row.relation = relation;
    row.ahead_count = t.ahead;
    row.behind_count = t.count > t.ahead ? t.count - t.ahead : 0;
    row.avg_rank = static_cast<double>(t.rank_sum) / static_cast<double>(t.count);
    row.shared_phrases = t.count;
    row.score = t.score;
    row.missing_count = with_gap ? t.missing : 0;
    row.gap_score = with_gap ? t.gap : 0;
    return row;
}

}  // namespace

std::string_view competitor_relation_text(CompetitorRelation relation) {
    switch (relation) {
        case CompetitorRelation::losing_to: return "losing_to";
        case CompetitorRelation::ahead_of: return "ahead_of";
        case CompetitorRelation::top: return "top";
    }
    return "top";
}

std::vector<CompetitorRow> rank_competitors(const storage::ProjectRow& project,
                                            std::string_view country,
                                            const CompetitorTermFilter& filter,
                                            const LatestSerps& results) {
    const std::string own_id = project.store_app_id.value_or(std::string());

    // One page per phrase; a phrase is a listing phrase when any of its keywords is.
    std::map<std::string, PhrasePage> pages;
    for (const auto& [key, snapshot] : results) {
        if (key.second != country) continue;
        const auto listed = filter.find(key.first);
        if (listed == filter.end()) continue;
        auto [page, fresh] = pages.try_emplace(snapshot.phrase);
        if (fresh) page->second.snapshot = &snapshot;
        page->second.listing = page->second.listing || listed->second;
    }

    std::unordered_map<std::string, CompetitorTally> tallies;
    std::unordered_set<std::string> seen_on_page;
    for (const auto& [phrase, page] : pages) {
        const auto& snap = *page.snapshot;
        std::optional<std::size_t> own_rank;
        if (!own_id.empty()) {
            const auto at = std::find(snap.result_ids.begin(), snap.result_ids.end(), own_id);
            if (at != snap.result_ids.end()) {
                own_rank = static_cast<std::size_t>(at - snap.result_ids.begin()) + 1;
            }
        }
        double weight = snap.volume ? std::max<double>(*snap.volume, 5.0) : 5.0;
        if (page.listing) weight *= 2;

        seen_on_page.clear();
        const std::size_t entries = std::min(snap.top.size(), kCountedEntries);
        for (std::size_t i = 0; i < entries; ++i) {
            const AppSummary& entry = snap.top[i];
            const std::size_t position = i + 1;
            if (!seen_on_page.insert(entry.id).second) continue;
            if (entry.id == own_id && !own_id.empty()) continue;
            auto [it, fresh] = tallies.try_emplace(entry.id);
            CompetitorTally& t = it->second;
            if (fresh) t.summary = entry;
            const double points = weight * static_cast<double>(11 - position);
            t.score += points;
            t.count += 1;
            t.rank_sum += static_cast<std::uint32_t>(position);
            if (own_rank) {
                if (position < *own_rank) {
                    t.ahead += 1;
                    t.gap += points;
                }
            } else {
                t.ahead += 1;
                t.missing += 1;
                t.gap += 2 * points;
            }
        }
    }

    std::vector<const CompetitorTally*> kept;
    for (const auto& [id, t] : tallies) {
        if (t.count >= 2) kept.push_back(&t);
    }
    std::sort(kept.begin(), kept.end(), by_score);

    std::vector<CompetitorRow> rows;
    const std::size_t top_rows = std::min(kept.size(), kRowsPerGroup);
    if (own_id.empty()) {
        for (std::size_t i = 0; i < top_rows; ++i) {
            rows.push_back(row_of(*kept[i], CompetitorRelation::top, false));
        }
        return rows;
    }
    std::vector<const CompetitorTally*> losing;
    std::vector<const CompetitorTally*> ahead_of;
    for (const auto* t : kept) {
        const std::uint32_t behind = t->count > t->ahead ? t->count - t->ahead : 0;
        if (t->ahead >= 1 && t->ahead >= behind) {
            losing.push_back(t);
        } else {
            ahead_of.push_back(t);
        }
    }
    std::sort(losing.begin(), losing.end(), by_gap);
    for (std::size_t i = 0; i < std::min(losing.size(), kRowsPerGroup); ++i) {
        rows.push_back(row_of(*losing[i], CompetitorRelation::losing_to, true));
    }
    for (std::size_t i = 0; i < std::min(ahead_of.size(), kRowsPerGroup); ++i) {
        rows.push_back(row_of(*ahead_of[i], CompetitorRelation::ahead_of, true));
    }
    for (std::size_t i = 0; i < top_rows; ++i) {
        rows.push_back(row_of(*kept[i], CompetitorRelation::top, true));
    }
    return rows;
}

}  // namespace vorlaquin::engine
