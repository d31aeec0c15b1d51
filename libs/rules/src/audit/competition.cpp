#include <unicode/unistr.h>
#include <algorithm>
#include <cmath>
#include <map>

#include "audit/audit_internal.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/brand_search.hpp"

namespace vorlaquin::rules::audit {
namespace {

// Developer names compare trimmed and lower-cased (full Unicode lower case).
std::string developer_key(std::string_view developer) {
    std::string out;
    icu::UnicodeString::fromUTF8(trim_unicode(developer)).toLower().toUTF8String(out);
    return out;
}

class Developer {
  public:
    explicit Developer(const std::optional<std::string>& own) {
        if (own) key_ = developer_key(*own);
    }
    // False when either side has no developer.
    bool same(const AppSummary& app) const {
        return key_ && app.developer && developer_key(*app.developer) == *key_;
    }

  private:
    std::optional<std::string> key_;
};

bool is_own(const AuditScoreInput& input, const AppSummary& app) {
    return input.app_id && app.id == *input.app_id;
}

bool contains(std::span<const std::string> ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Rating-equivalents: Google Play installs converted when known, else the rating count.
double strength_of(const AuditScoreInput& input, const AuditTables& tables,
                   std::uint64_t rating_count, std::optional<std::uint64_t> installs) {
    if (input.store == Store::google && installs) {
        return static_cast<double>(*installs) / tables.competition.installs_per_rating;
    }
    return static_cast<double>(rating_count);
}

struct Entry {
    AppSummary app;
    bool same_developer = false;
    std::uint64_t top10 = 0;
    std::uint64_t demand_weight = 0;
    std::optional<std::uint32_t> best_rank;
    std::uint64_t rating_count = 0;
};

AuditEase ease_label(std::uint8_t score, const CompetitionTables& c) {
    if (score >= c.easy) return AuditEase::easy;
    if (score >= c.passable) return AuditEase::passable;
    return AuditEase::hard;
}

}  // namespace

CompetitorSet build_competitors(const AuditScoreInput& input, const AuditTables& tables) {
    const Developer developer(input.developer);
    std::map<std::string, Entry, std::less<>> entries;
    for (const auto& phrase : input.phrases) {
        const std::size_t window = std::min<std::size_t>(phrase.results.size(), 10);
        for (std::size_t i = 0; i < window; ++i) {
            const AppSummary& app = phrase.results[i];
            if (is_own(input, app) || contains(input.dismissed, app.id)) continue;
            auto [it, added] = entries.try_emplace(app.id);
            Entry& e = it->second;
            if (added) {
                e.app = app;
                e.same_developer = developer.same(app);
            }
            const auto position = static_cast<std::uint32_t>(i + 1);
            e.top10 += 1;
            e.demand_weight += static_cast<std::uint64_t>(phrase.demand) + 1;
            e.best_rank = std::min(e.best_rank.value_or(position), position);
            e.rating_count = std::max(e.rating_count, app.rating_count);
        }
    }

    const ListTables& lists = tables.lists;
    std::vector<const Entry*> kept;
    const bool few_phrases = input.phrases.size() < lists.competitor_few_phrases;
    for (const auto& [id, e] : entries) {
        if (few_phrases || e.top10 >= lists.competitor_min_top) kept.push_back(&e);
    }
    const auto strength = [&](const Entry* e) {
        return strength_of(input, tables, e->rating_count, e->app.installs);
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const Entry* a, const Entry* b) {
        if (a->same_developer != b->same_developer) return !a->same_developer;
        if (a->top10 != b->top10) return a->top10 > b->top10;
        if (a->demand_weight != b->demand_weight) return a->demand_weight > b->demand_weight;
        const double sa = strength(a), sb = strength(b);
        if (sa != sb) return sa > sb;
        return a->app.id < b->app.id;
    });
    const auto is_manual = [&](std::string_view id) {
        return std::any_of(input.manual_competitors.begin(), input.manual_competitors.end(),
                           [&](const AppSummary& m) { return m.id == id; });
    };
    std::erase_if(kept, [&](const Entry* e) { return is_manual(e->app.id); });
    kept.resize(first_n(kept.size(), lists.competitors));

    CompetitorSet set;
    const auto row_of = [](const Entry& e, bool manual) {
        AuditCompetitor row;
        row.app = e.app;
        row.top10 = saturating_u32(e.top10);
        row.best_rank = e.best_rank;
        row.same_developer = e.same_developer;
        row.manual = manual;
        return row;
    };
    for (const Entry* e : kept) set.rows.push_back(row_of(*e, false));
    for (const auto& m : input.manual_competitors) {
        if (is_own(input, m) || contains(input.dismissed, m.id)) continue;
        if (const auto it = entries.find(m.id); it != entries.end()) {
            set.rows.push_back(row_of(it->second, true));
        } else {
            AuditCompetitor row;
            row.app = m;
            row.same_developer = developer.same(m);
            row.manual = true;
            set.rows.push_back(std::move(row));
        }
    }

    for (auto& row : set.rows) {
        std::uint64_t found = 0, ahead = 0;
        double position_sum = 0;
        for (const auto& phrase : input.phrases) {
            const auto it = std::find_if(phrase.results.begin(), phrase.results.end(),
                                         [&](const AppSummary& a) { return a.id == row.app.id; });
            if (it == phrase.results.end()) continue;
            const auto position = static_cast<std::uint64_t>(it - phrase.results.begin()) + 1;
            ++found;
            position_sum += static_cast<double>(position);
            if (!phrase.rank || position < *phrase.rank) ++ahead;
        }
        if (found > 0) row.avg_rank = position_sum / static_cast<double>(found);
        row.ahead = saturating_u32(ahead);
    }

    if (input.app_id) {
        for (const auto& phrase : input.phrases) {
            const auto it = std::find_if(phrase.results.begin(), phrase.results.end(),
                                         [&](const AppSummary& a) { return is_own(input, a); });
            if (it != phrase.results.end()) {
                set.you = *it;
                break;
            }
        }
    }

    for (const auto& row : set.rows) {
        if (!row.same_developer) set.brands.push_back(brand_from_app_name(row.app.name));
    }
    if (set.you) {
        set.own_names.push_back(set.you->name);
        set.own_names.push_back(brand_from_app_name(set.you->name));
    }
    return set;
}

AuditCompetition score_competition(const AuditScoreInput& input, const AuditTables& tables) {
    const CompetitionTables& c = tables.competition;
    const Developer developer(input.developer);
    AuditCompetition out;

    std::uint64_t top3 = 0, contested = 0, beatable = 0;
    for (const auto& p : input.phrases) {
        if (p.demand > 0 && ranked_within(p, c.lead_rank)) ++top3;
    }
    const double own = input.store == Store::apple && std::isfinite(input.own_rating_count) &&
                               input.own_rating_count > 0.0
                           ? input.own_rating_count
                           : 1.0;

    double beat_demand = 0, demand_sum = 0;
    std::optional<double> best_value;
    for (const auto& p : input.phrases) {
        if (ranked_within(p, c.lead_rank) || p.results.empty()) continue;
        ++contested;
        std::uint64_t window = c.rivals_top;
        if (p.rank) window = std::min<std::uint64_t>(window, *p.rank - 1);
        std::vector<std::pair<double, const AppSummary*>> rivals;
        for (std::size_t i = 0; i < first_n(p.results.size(), window); ++i) {
            const AppSummary& app = p.results[i];
            if (is_own(input, app) || developer.same(app)) continue;
            rivals.emplace_back(strength_of(input, tables, app.rating_count, app.installs), &app);
        }
        double beatability = 1.0;
        const AppSummary* gate = nullptr;
        if (!rivals.empty()) {
            std::stable_sort(rivals.begin(), rivals.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            const std::size_t place = std::min<std::uint64_t>(c.gate_rival, rivals.size());
            const auto& [gate_strength, gate_app] = rivals[place - 1];
            gate = gate_app;
            const double decades = std::log10(std::max(gate_strength, 0.0) / own + 1.0);
            beatability = 1.0 - std::min(decades / c.strength_decades, 1.0);
        }
        if (beatability >= c.beatable) ++beatable;

        double reach = c.reach_unranked;
        if (p.rank) {
            const auto point =
                std::find_if(c.reach.begin(), c.reach.end(),
                             [&](const CurvePoint& pt) { return pt.rank >= *p.rank; });
            if (point != c.reach.end()) reach = point->value;
        }
        beat_demand += beatability * p.demand;
        demand_sum += p.demand;
        const double value = reach * beatability * p.demand;
        if (!best_value || value > *best_value) {
            best_value = value;
            const std::uint8_t score = to_score(beatability);
            out.best_chance = AuditBestChance{
                p.phrase, p.rank,
                p.demand, gate ? std::optional<std::string>(gate->name) : std::nullopt,
                score,    ease_label(score, c)};
        }
    }
    out.top3 = saturating_u32(top3);
    out.contested = saturating_u32(contested);
    out.beatable = saturating_u32(beatable);

    if (demand_sum > 0.0) {
        out.score = to_score(beat_demand / demand_sum);
        out.ease = ease_label(*out.score, c);
    } else if (top3 > 0) {
        out.score = 100;
        out.ease = ease_label(100, c);
    } else {
        out.best_chance.reset();
    }
    return out;
}

}  // namespace vorlaquin::rules::audit
