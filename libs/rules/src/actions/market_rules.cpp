// Market-level rules: weak_market and audit_factor_low.
#include <algorithm>

#include "actions/texts.hpp"
#include "vorlaquin/rules/action_rules.hpp"

namespace vorlaquin::rules {
namespace {

constexpr std::uint32_t kMinTrackedPhrases = 5;
constexpr std::uint8_t kLowAuditScore = 45;

bool counts_for_markets(const PhraseRow& row) {
    return !row.excluded && !row.hidden;
}

double top10_share(const MarketStats& m) {
    return static_cast<double>(m.top10) /
           static_cast<double>(std::max<std::uint32_t>(m.tracked, 1));
}

std::string average_text(const std::optional<double>& average) {
    return average ? "#" + texts::fixed(*average, 0) : "none ranked";
}

std::string of_text(std::uint32_t a, std::uint32_t b) {
    return std::to_string(a) + " of " + std::to_string(b);
}

std::string_view weakest_field_word(Store store, ListingField field) {
    switch (field) {
        case ListingField::title:
            return store == Store::google ? "title" : "name";
        case ListingField::subtitle:
            return "subtitle";
        case ListingField::keywords:
            return "keyword field";
        case ListingField::short_description:
            return "short description";
        case ListingField::description:
            return "description";
        case ListingField::promotional_text:
            return "promotional text";
    }
    return "";
}

}  // namespace

MarketStats market_stats(const std::vector<PhraseRow>& phrases, std::string_view country) {
    MarketStats stats;
    stats.country = std::string(country);
    double rank_sum = 0;
    double demand_sum = 0;
    for (const auto& row : phrases) {
        if (row.country != country || !counts_for_markets(row)) continue;
        ++stats.tracked;
        demand_sum += row.demand ? *row.demand : 10;
        if (!row.rank) continue;
        ++stats.ranked;
        rank_sum += *row.rank;
        if (*row.rank <= 10) ++stats.top10;
    }
    if (stats.ranked > 0) stats.average_rank = rank_sum / stats.ranked;
    if (stats.tracked > 0) stats.demand_average = demand_sum / stats.tracked / 100.0;
    return stats;
}

std::vector<NextAction> detect_weak_markets(const RuleInputs& inputs) {
    std::vector<std::string> countries;
    for (const auto& row : inputs.phrases) {
        if (counts_for_markets(row)) countries.push_back(row.country);
    }
    std::sort(countries.begin(), countries.end());
    countries.erase(std::unique(countries.begin(), countries.end()), countries.end());

    std::vector<MarketStats> candidates;
    for (const auto& c : countries) {
        MarketStats stats = market_stats(inputs.phrases, c);
        if (stats.tracked >= kMinTrackedPhrases) candidates.push_back(std::move(stats));
    }
    if (candidates.empty()) return {};

    const MarketStats* home = nullptr;
    if (inputs.main_country) {
        for (const auto& m : candidates) {
            if (m.country == *inputs.main_country) home = &m;
        }
    }
    if (home == nullptr) {
        home = &candidates.front();
        for (const auto& m : candidates) {
            if (top10_share(m) > top10_share(*home)) home = &m;
        }
    }
    const double home_share = top10_share(*home);
    if (home_share < 0.3) return {};

    const std::string home_name = texts::market_name_or_code(inputs.store, home->country);
    std::vector<NextAction> actions;
    for (const auto& m : candidates) {
        if (m.country == home->country) continue;
        const double share = top10_share(m);
        if (!(home_share * 0.5 >= share && home_share - share >= 0.25)) continue;
        const std::string market = texts::market_name_or_code(inputs.store, m.country);

        NextAction action;
        action.rule = "weak_market";
        action.key = action_key(m.country, "market");
        action.title = "Catch up in " + market + ": your phrases rank lower than in " + home_name;
        action.why = of_text(m.top10, m.tracked) + " listing phrases are in the top 10 in " +
                     market + ", against " + of_text(home->top10, home->tracked) + " in " +
                     home_name + ". Check that the " + market +
                     " listing is in the local language and uses these phrases.";
        action.evidence = {{"In the top 10", of_text(m.top10, m.tracked)},
                           {home_name + " (home)", of_text(home->top10, home->tracked)},
                           {"Ranked at all", of_text(m.ranked, m.tracked) + " (" + home_name +
                                                 ": " + of_text(home->ranked, home->tracked) + ")"},
                           {"Average rank", average_text(m.average_rank) + " (" + home_name + ": " +
                                                average_text(home->average_rank) + ")"}};
        action.metric = count_metric("Phrases in the top 10", m.top10);
        action.country = m.country;
        action.target = RankingsTarget{};
        action.value = m.demand_average;
        action.urgency = std::min(1.5 * (home_share - share), 1.0);
        action.confidence =
            std::min(0.4 + 0.05 * static_cast<double>(std::min<std::uint32_t>(m.tracked, 10)), 0.9);
        actions.push_back(std::move(action));
    }
    return actions;
}

std::optional<ActionMetric> weak_market_metric(const RuleInputs& inputs, const ActionKey& key) {
    if (key.subject != "market") return std::nullopt;
    for (const auto& row : inputs.phrases) {
        if (normalize_key(row.country) != key.market) continue;
        return count_metric("Phrases in the top 10",
                            market_stats(inputs.phrases, row.country).top10);
    }
    return std::nullopt;
}

std::vector<AuditFactor> audit_factors(Store store, const AuditSummary& audit,
                                       std::string_view market) {
    const std::string m(market);
    std::vector<AuditFactor> factors;
    if (audit.rankings) {
        const AuditRankings& r = *audit.rankings;
        factors.push_back(
            {"Rank for more of your phrases in " + m,
             "Your audit scores rankings " + std::to_string(r.score) +
                 " of 100: " + of_text(r.in_top10, r.checked) +
                 " checked phrases are in the top 10. Put the phrases you can win in your listing.",
             "rankings", 0.7, r.score});
    }
    if (audit.listing) {
        const AuditListing& l = *audit.listing;
        std::string weakest;
        if (l.weakest) {
            weakest =
                " Weakest field: " + std::string(weakest_field_word(store, l.weakest->field)) +
                " (" + score_text(l.weakest->score) + ").";
        }
        factors.push_back({"Use more searched words in your listing in " + m,
                           "Your audit scores the listing " + score_text(l.score) + "." + weakest +
                               " Fill it with the words people search.",
                           "listing", 0.6, l.score});
    }
    if (audit.competition) {
        const AuditCompetition& c = *audit.competition;
        factors.push_back({"Aim at phrases with easier rivals in " + m,
                           "Your audit scores competition " + score_text(c.score) +
                               ": the apps above you can be beaten on only " +
                               of_text(c.beatable, c.considered) +
                               " phrases outside the top 3. Favour phrases where they are weaker.",
                           "competition", 0.4, c.score});
    }
    return factors;
}

std::vector<NextAction> detect_low_audit_factor(const RuleInputs& inputs) {
    if (!inputs.audit) return {};
    const AuditSummary& audit = *inputs.audit;
    const std::string market = texts::market_name_or_code(inputs.store, audit.country);
    for (const AuditFactor& factor : audit_factors(inputs.store, audit, market)) {
        if (factor.score >= kLowAuditScore) continue;
        NextAction action;
        action.rule = "audit_factor_low";
        action.key = action_key("", factor.key);
        action.title = factor.title;
        action.why = factor.why;
        action.evidence = {{"Market", market},
                           {"Audit part", factor.key},
                           {"Score", score_text(factor.score) + " (low below " +
                                         std::to_string(kLowAuditScore) + ")"}};
        action.metric = {"Score", static_cast<double>(factor.score), score_text(factor.score)};
        action.country = audit.country;
        action.target = AuditTarget{};
        action.value = factor.weight * 0.3 / 0.7;
        action.urgency = 0.2 + 0.4 * (kLowAuditScore - factor.score) / 45.0;
        action.confidence = 0.5;
        return {action};
    }
    return {};
}

std::optional<ActionMetric> audit_factor_metric(const RuleInputs& inputs, const ActionKey& key) {
    if (!inputs.audit) return std::nullopt;
    const std::string market = texts::market_name_or_code(inputs.store, inputs.audit->country);
    for (const AuditFactor& factor : audit_factors(inputs.store, *inputs.audit, market)) {
        if (factor.key == key.subject) {
            return ActionMetric{"Score", static_cast<double>(factor.score),
                                score_text(factor.score)};
        }
    }
    return std::nullopt;
}

}  // namespace vorlaquin::rules
