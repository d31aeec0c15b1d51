// Phrase rank and coverage rules: uncovered_phrase, push_top10, defend_top10, prune_dead_phrase.
#include <algorithm>
#include <unordered_set>

#include "actions/each_phrase.hpp"
#include "actions/texts.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/rules/action_rules.hpp"
#include "vorlaquin/rules/text_fold.hpp"

namespace vorlaquin::rules {
namespace {

using std::chrono::days;

bool is_volatile(const PhraseRow& row) {
    return row.volatility && *row.volatility >= kVolatileFrom;
}

bool is_rankable_verdict(Verdict verdict) {
    switch (verdict) {
        case Verdict::winning:
        case Verdict::climb:
        case Verdict::consider:
        case Verdict::opportunity:
        case Verdict::tough:
            return true;
        default:
            return false;
    }
}

bool is_dead_verdict(Verdict verdict) {
    return verdict == Verdict::replace || verdict == Verdict::drop;
}

double demand_value(const PhraseRow& row) {
    return row.demand ? *row.demand / 100.0 : 0.1;
}
double demand_confidence(const PhraseRow& row) {
    return row.demand_is_popularity ? 0.9 : 0.6;
}

std::string optional_number(std::optional<std::uint8_t> n) {
    return n ? std::to_string(*n) : "unknown";
}

// The parts every phrase action shares.
NextAction phrase_action(const PhraseRow& row, std::string_view rule) {
    NextAction action;
    action.key = phrase_row_key(row);
    action.country = row.country;
    action.phrase = row.phrase;
    action.rule = std::string(rule);
    return action;
}

ActionMetric rank_metric(std::uint32_t rank) {
    return {"Rank", static_cast<double>(rank), rank_text(rank)};
}

bool ranked_11_to_20(const RankCheck& check) {
    return check.ranked && check.rank >= 11 && check.rank <= 20;
}

std::optional<NextAction> uncovered_phrase(const RuleInputs& inputs, const PhraseRow& row) {
    if (row.coverage != CoverageState::not_covered || row.hidden) return std::nullopt;
    if (!is_rankable_verdict(row.verdict) || !row.opportunity) return std::nullopt;
    const std::uint8_t opportunity = *row.opportunity;
    const bool keyword_idea = row.is_idea;
    const std::uint8_t minimum =
        row.verdict == Verdict::opportunity ? (keyword_idea ? 35 : 25) : (keyword_idea ? 65 : 50);
    if (opportunity < minimum) return std::nullopt;

    std::string field = "short description";
    if (inputs.store == Store::apple) {
        field = phrase_tokens(row.phrase).size() > 1 ? "subtitle" : "keyword field";
    }
    const std::string market = market_display_name(inputs.store, row.country);
    const std::string demand = demand_text(row.demand, row.demand_is_popularity);
    const std::string difficulty = optional_number(row.difficulty);

    NextAction action = phrase_action(row, "uncovered_phrase");
    action.title = "Add '" + row.phrase + "' to your " + field + " in " + market;
    action.why = "It scores " + std::to_string(opportunity) + " of 100 for opportunity in " +
                 market + ", and your listing does not use it yet. Demand is " + demand +
                 ", difficulty " + difficulty + ".";
    action.evidence = {{"Market", market},
                       {"Opportunity", score_text(opportunity)},
                       {"Demand", demand},
                       {"Difficulty", difficulty},
                       {"Your rank", rank_text(row.rank)},
                       {"Tracked as", keyword_idea ? "Keyword idea" : "Listing keyword"}};
    action.metric = coverage_metric(row.coverage);
    action.target = StudioTarget{};
    action.value = demand_value(row);
    action.urgency = std::min(opportunity / 50.0, 1.0);
    action.confidence = demand_confidence(row);
    return action;
}

std::optional<NextAction> push_top10(const RuleInputs& inputs, const PhraseRow& row) {
    if (row.hidden || !is_rankable_verdict(row.verdict)) return std::nullopt;
    if (!row.rank || *row.rank < 11 || *row.rank > 20) return std::nullopt;
    if (row.checks.size() < 5) return std::nullopt;
    const std::size_t window = std::min<std::size_t>(row.checks.size(), 7);
    const auto hits = static_cast<std::size_t>(std::count_if(
        row.checks.end() - static_cast<std::ptrdiff_t>(window), row.checks.end(), ranked_11_to_20));
    if (hits < 5) return std::nullopt;

    const std::uint32_t rank = *row.rank;
    // Volatility counts here only with a stored result page to back it.
    const bool has_results = row.current_results.has_value();
    const bool volatile_search = has_results && is_volatile(row);
    const std::string market = market_display_name(inputs.store, row.country);
    const std::string demand = demand_text(row.demand, row.demand_is_popularity);

    NextAction action = phrase_action(row, "push_top10");
    action.title = "Push '" + row.phrase + "' into the top 10 in " + market;
    action.why = "It ranked 11 to 20 on " + std::to_string(hits) + " of the last " +
                 std::to_string(window) + " checks and is #" + std::to_string(rank) +
                 " now. Demand is " + demand + "." +
                 std::string(volatile_search ? kVolatilityNote : "");
    action.evidence = {
        {"Market", market},
        {"Your rank", rank_text(rank)},
        {"Checks ranked 11 to 20", std::to_string(hits) + " of the last " + std::to_string(window)},
        {"Demand", demand}};
    if (row.volatility && has_results) {
        action.evidence.push_back({"Results change", score_text(*row.volatility)});
    }
    action.metric = rank_metric(rank);
    action.target = KeywordTarget{row.country, row.keyword_id};
    action.value = demand_value(row);
    action.urgency = 0.5 + 0.5 * (20.0 - rank) / 9.0;
    action.confidence = static_cast<double>(hits) * demand_confidence(row) / 7.0;
    if (volatile_search) action.confidence /= 2.0;
    return action;
}

std::optional<NextAction> defend_top10(const RuleInputs& inputs, const PhraseRow& row) {
    if (row.hidden || !row.rank || *row.rank < 1 || *row.rank > 10) return std::nullopt;
    if (!row.current_results || !row.previous_top) return std::nullopt;
    const std::uint32_t rank = *row.rank;
    const std::size_t earlier_count = std::min<std::size_t>(row.previous_top->size(), 20);
    const std::unordered_set<std::string_view> earlier(
        row.previous_top->begin(),
        row.previous_top->begin() + static_cast<std::ptrdiff_t>(earlier_count));

    std::vector<std::string> newcomers;
    const auto& results = *row.current_results;
    const std::size_t above = std::min<std::size_t>(results.size(), rank - 1);
    for (std::size_t i = 0; i < above; ++i) {
        const SerpEntry& entry = results[i];
        if (entry.app_id == inputs.app_id || earlier.contains(entry.app_id)) continue;
        newcomers.push_back("#" + std::to_string(i + 1) + " " + entry.name);
    }
    if (newcomers.empty()) return std::nullopt;

    const std::size_t n = newcomers.size();
    const bool one = n == 1;
    const std::string count_text = one ? "1 new app ranks" : std::to_string(n) + " new apps rank";
    const std::string when =
        row.previous_day
            ? std::to_string(texts::days_between(*row.previous_day, inputs.today)) + " days ago"
            : "a week ago";
    const std::string list = texts::and_list(newcomers);
    const bool volatile_search = is_volatile(row);
    const std::string market = market_display_name(inputs.store, row.country);
    const std::string demand = demand_text(row.demand, row.demand_is_popularity);

    NextAction action = phrase_action(row, "defend_top10");
    action.title = "Defend '" + row.phrase + "' in " + market + ": " + count_text + " above you";
    action.why = "You rank #" + std::to_string(rank) + ". " + list + (one ? " was" : " were") +
                 " not in the top 20 " + when + " and now " + (one ? "ranks" : "rank") +
                 " above you." + std::string(volatile_search ? kVolatilityNote : "");
    action.evidence = {{"Market", market},
                       {"Your rank", rank_text(rank)},
                       {"New above you", list},
                       {"Demand", demand}};
    if (row.volatility) action.evidence.push_back({"Results change", score_text(*row.volatility)});
    action.metric = rank_metric(rank);
    action.target = KeywordTarget{row.country, row.keyword_id};
    action.value = demand_value(row);
    action.urgency = std::min(0.5 + 0.15 * static_cast<double>(n) + (rank <= 3 ? 0.2 : 0.0), 1.0);
    action.confidence = demand_confidence(row);
    if (volatile_search) action.confidence /= 2.0;
    return action;
}

bool shares_a_word_with_a_live_phrase(const std::vector<PhraseRow>& rows, const PhraseRow& row) {
    const std::vector<std::string> tokens = phrase_tokens(row.phrase);
    for (const auto& other : rows) {
        if (other.country != row.country || other.keyword_id == row.keyword_id) continue;
        if (is_dead_verdict(other.verdict)) continue;
        for (const auto& token : phrase_tokens(other.phrase)) {
            if (std::find(tokens.begin(), tokens.end(), token) != tokens.end()) return true;
        }
    }
    return false;
}

std::optional<NextAction> dead_phrase(const RuleInputs& inputs, const PhraseRow& row) {
    if (row.coverage != CoverageState::keywords || !is_dead_verdict(row.verdict)) {
        return std::nullopt;
    }
    if (row.rank) return std::nullopt;
    constexpr int kWindowDays = 30;
    const Day from = inputs.today - days(kWindowDays);
    std::size_t checks = 0;
    for (const auto& check : row.checks) {
        if (check.day < from) continue;
        if (check.ranked) return std::nullopt;
        ++checks;
    }
    if (checks < 3 || row.tracked_since > from) return std::nullopt;
    if (shares_a_word_with_a_live_phrase(inputs.phrases, row)) return std::nullopt;

    const std::string market = market_display_name(inputs.store, row.country);
    const std::string demand = demand_text(row.demand, row.demand_is_popularity);
    const std::string checks_text = std::to_string(checks);

    NextAction action = phrase_action(row, "prune_dead_phrase");
    action.title = "Remove '" + row.phrase + "' from your keyword field";
    action.why = "Hardly anyone searches for it (demand " + demand + ") and it has not ranked in " +
                 checks_text + " checks over " + std::to_string(kWindowDays) + " days. Its " +
                 std::to_string(char_count(row.phrase)) +
                 " characters can hold a word people search for.";
    action.evidence = {
        {"Market", market},
        {"Demand", demand},
        {"Your rank", "not ranked in " + checks_text + " checks"},
        {"Tracked for",
         std::to_string(texts::days_between(row.tracked_since, inputs.today)) + " days"}};
    action.metric = demand_metric(row.demand);
    action.target = StudioTarget{};
    action.value = 0.3;
    action.urgency = 0.5;
    action.confidence = checks < 5 ? 0.6 : 0.8;
    return action;
}

}  // namespace

std::vector<NextAction> detect_uncovered_phrases(const RuleInputs& inputs) {
    return each_phrase(inputs, uncovered_phrase);
}
std::vector<NextAction> detect_push_top10(const RuleInputs& inputs) {
    return each_phrase(inputs, push_top10);
}
std::vector<NextAction> detect_defend_top10(const RuleInputs& inputs) {
    return each_phrase(inputs, defend_top10);
}
std::vector<NextAction> detect_dead_phrases(const RuleInputs& inputs) {
    return each_phrase(inputs, dead_phrase);
}

std::optional<ActionMetric> uncovered_phrase_metric(const RuleInputs& inputs,
                                                    const ActionKey& key) {
    const PhraseRow* row = find_phrase_row(inputs.phrases, key);
    if (row == nullptr) return std::nullopt;
    return coverage_metric(row->coverage);
}

std::optional<ActionMetric> dead_phrase_metric(const RuleInputs& inputs, const ActionKey& key) {
    const PhraseRow* row = find_phrase_row(inputs.phrases, key);
    if (row == nullptr) return std::nullopt;
    return demand_metric(row->demand);
}

}  // namespace vorlaquin::rules
