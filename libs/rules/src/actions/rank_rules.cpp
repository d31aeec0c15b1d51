// Rank moves of tracked phrases: unexplained_drop, rival_overtook and hold_volatile.
#include <algorithm>
#include <limits>

#include "actions/each_phrase.hpp"
#include "actions/texts.hpp"
#include "vorlaquin/rules/action_rules.hpp"

namespace vorlaquin::rules {
namespace {

using std::chrono::days;

constexpr std::uint32_t kUnranked = std::numeric_limits<std::uint32_t>::max();
constexpr int kBaselineDays = 21;
constexpr int kQuietDays = 14;

double demand_value(const PhraseRow& row) {
    return row.demand ? *row.demand / 100.0 : 0.1;
}
double demand_confidence(const PhraseRow& row) {
    return row.demand_is_popularity ? 0.9 : 0.6;
}
bool volatility_high(const PhraseRow& row) {
    return row.volatility && *row.volatility >= kVolatileFrom;
}

std::string check_rank_text(const RankCheck& check) {
    return check.ranked ? "#" + std::to_string(check.rank) : "not ranked";
}

NextAction phrase_action(const PhraseRow& row, std::string_view rule) {
    NextAction action;
    action.rule = std::string(rule);
    action.key = phrase_row_key(row);
    action.country = row.country;
    action.phrase = row.phrase;
    action.target = KeywordTarget{row.country, row.keyword_id};
    action.value = demand_value(row);
    return action;
}

struct Drop {
    std::size_t start;  // index of the first low check
    std::uint32_t baseline;
};

// The oldest check after which the phrase never again held its baseline rank.
std::optional<Drop> find_drop(const std::vector<RankCheck>& r, bool volatile_search) {
    const std::uint32_t step = volatile_search ? 10 : 5;
    const std::uint32_t extra = volatile_search ? 6 : 3;
    const std::size_t n = r.size();
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const Day d = r[j].day;
        const Day earliest = d - days(kBaselineDays);
        if (r[j - 1].day < earliest) continue;
        std::vector<std::uint32_t> before;
        for (std::size_t back = 1; back <= 3 && back <= j; ++back) {
            const RankCheck& point = r[j - back];
            if (point.day < earliest) break;
            before.push_back(point.ranked ? point.rank : kUnranked);
        }
        std::sort(before.begin(), before.end());
        const std::uint32_t b = before.size() >= 2 ? before[1] : before[0];
        if (b > 20) continue;
        const auto holds = [&](const RankCheck& point) {
            if (!point.ranked) return false;
            const std::uint64_t rank = point.rank;
            if (rank >= std::uint64_t{b} + step) return false;
            return b > 10 || rank < std::max<std::uint64_t>(std::uint64_t{b} + extra, 11);
        };
        if (std::none_of(r.begin() + static_cast<std::ptrdiff_t>(j), r.end(), holds)) {
            return Drop{j, b};
        }
    }
    return std::nullopt;
}

std::optional<NextAction> unexplained_drop(const RuleInputs& inputs, const PhraseRow& row) {
    if (row.excluded || row.hidden) return std::nullopt;
    const std::vector<RankCheck>& r = row.checks;
    if (r.size() < 3 || r.back().day < inputs.today - days(7)) return std::nullopt;
    const bool volatile_search = volatility_high(row) && row.current_results.has_value();
    const std::optional<Drop> drop = find_drop(r, volatile_search);
    if (!drop) return std::nullopt;
    const Day d = r[drop->start].day;
    if (d < inputs.today - days(30)) return std::nullopt;
    for (const Day change : *inputs.change_days) {
        if (change >= d - days(kQuietDays) && change <= inputs.today) return std::nullopt;
    }

    const std::uint32_t b = drop->baseline;
    const std::size_t count = r.size() - drop->start;
    const std::string now = rank_text(row.rank);
    const std::string market = texts::market_name_or_code(inputs.store, row.country);
    std::vector<std::string> last;
    for (std::size_t i = std::max(drop->start, r.size() - std::min<std::size_t>(count, 5));
         i < r.size(); ++i) {
        last.push_back(check_rank_text(r[i]));
    }
    std::uint32_t worst = 0;
    for (std::size_t i = drop->start; i < r.size(); ++i) {
        worst = std::max(worst, r[i].ranked ? r[i].rank : 100U);
    }

    NextAction action = phrase_action(row, "unexplained_drop");
    action.title = "Find out why '" + row.phrase + "' fell in " + market;
    action.why = "It ranked #" + std::to_string(b) + " and is " + now + " now, low on the last " +
                 std::to_string(count) + " checks. You changed nothing in the " +
                 std::to_string(kQuietDays) + " days before, so look at the apps above you.";
    action.evidence = {
        {"Market", market},
        {"Rank before", "#" + std::to_string(b)},
        {"Last checks", texts::joined(last, ", ")},
        {"Low since", format_day(d)},
        {"Your changes", "none in the " + std::to_string(kQuietDays) + " days before"},
        {"Demand", demand_text(row.demand, row.demand_is_popularity)}};
    action.metric = {"Rank", row.rank ? std::optional<double>(*row.rank) : std::nullopt, now};
    if (b <= 10 && worst > 10) {
        action.urgency = 0.8;
    } else {
        const double gap = worst > b ? static_cast<double>(worst - b) : 0.0;
        action.urgency = std::min(0.5 + gap / 40.0, 0.9);
    }
    action.confidence = demand_confidence(row) / (volatile_search ? 2.0 : 1.0);
    return action;
}

std::optional<std::size_t> position_of(const std::vector<std::string>& ids, std::string_view id) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return std::nullopt;
    return static_cast<std::size_t>(it - ids.begin()) + 1;
}

std::optional<std::size_t> position_of(const std::vector<SerpEntry>& results, std::string_view id) {
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].app_id == id) return i + 1;
    }
    return std::nullopt;
}

std::string_view field_word(const RivalChange& change) {
    return change.field == "title" ? "name" : "subtitle";
}

struct Passer {
    const RivalChange* change;
    std::size_t now;
    std::optional<std::size_t> then;
};

std::optional<NextAction> rival_overtook(const RuleInputs& inputs, const PhraseRow& row) {
    if (row.hidden || !row.current_results || !row.previous_day || !row.rank) return std::nullopt;
    if (!row.previous_top || row.previous_top->empty()) return std::nullopt;
    const std::optional<std::size_t> own_before = position_of(*row.previous_top, inputs.app_id);
    if (!own_before) return std::nullopt;

    const Day start = std::max(*row.previous_day - days(3), inputs.today - days(14));
    std::vector<const RivalChange*> recent;
    for (const auto& change : inputs.rival_changes) {
        if (change.day < start || change.day > inputs.today) continue;
        if (std::find(change.countries.begin(), change.countries.end(), row.country) ==
            change.countries.end()) {
            continue;
        }
        const auto same_rival = std::find_if(recent.begin(), recent.end(), [&](const auto* c) {
            return c->rival_id == change.rival_id;
        });
        if (same_rival == recent.end()) {
            recent.push_back(&change);
        } else if (change.day > (*same_rival)->day) {
            *same_rival = &change;
        }
    }

    const std::uint32_t rank = *row.rank;
    std::vector<Passer> passers;
    for (const RivalChange* change : recent) {
        const std::optional<std::size_t> now = position_of(*row.current_results, change->rival_id);
        if (!now) continue;
        const std::optional<std::size_t> then = position_of(*row.previous_top, change->rival_id);
        if (*now < rank && (!then || *own_before < *then)) passers.push_back({change, *now, then});
    }
    if (passers.empty()) return std::nullopt;

    const std::size_t n = passers.size();
    const std::string market = texts::market_name_or_code(inputs.store, row.country);
    std::vector<std::string> sentences;
    std::vector<std::string> passed;
    for (const Passer& p : passers) {
        sentences.push_back(rival_change_text(*p.change));
        passed.push_back(p.change->rival_name + ": " +
                         (p.then ? "#" + std::to_string(*p.then) : "outside the top 20") +
                         " then, #" + std::to_string(p.now) + " now");
    }

    NextAction action = phrase_action(row, "rival_overtook");
    if (n == 1) {
        action.title = passers[0].change->rival_name + " passed you on '" + row.phrase + "' in " +
                       market + " after changing its " +
                       std::string(field_word(*passers[0].change));
    } else {
        action.title = std::to_string(n) + " rivals passed you on '" + row.phrase + "' in " +
                       market + " after changing their listing";
    }
    action.why = texts::joined(sentences, ". ") + ". " + (n == 1 ? "It ranks" : "They rank") +
                 " above you now and you are #" + std::to_string(rank) +
                 ". See whether your listing still matches this search.";
    action.evidence = {{"Market", market},
                       {"Your rank", "#" + std::to_string(*own_before) + " then, #" +
                                         std::to_string(rank) + " now"},
                       {"Passed you", texts::joined(passed, "; ")},
                       {"What they changed", texts::joined(sentences, "; ")},
                       {"Demand", demand_text(row.demand, row.demand_is_popularity)}};
    action.metric = {"Rank", static_cast<double>(rank), rank_text(rank)};
    action.urgency = std::min(0.6 + 0.1 * static_cast<double>(n), 1.0);
    action.confidence = demand_confidence(row) / (volatility_high(row) ? 2.0 : 1.0);
    return action;
}

std::optional<NextAction> volatile_hold(const RuleInputs& inputs, const PhraseRow& row) {
    if (row.excluded || row.hidden || !row.rank || *row.rank > 10) return std::nullopt;
    if (!row.current_results || !volatility_high(row)) return std::nullopt;
    const std::uint32_t rank = *row.rank;
    const std::uint8_t v = *row.volatility;
    const std::string market = texts::market_name_or_code(inputs.store, row.country);

    NextAction action = phrase_action(row, "hold_volatile");
    action.title = "Hold off on edits for '" + row.phrase + "' in " + market;
    action.why = "You rank #" + std::to_string(rank) +
                 ", but the top 10 for this search changes a lot (" + std::to_string(v) +
                 " of 100), so a dip may come back on its own. Wait a week or two before you "
                 "change your listing for it.";
    action.evidence = {{"Market", market},
                       {"Your rank", rank_text(rank)},
                       {"Results change", score_text(v)},
                       {"Demand", demand_text(row.demand, row.demand_is_popularity)}};
    action.metric = {"Rank", static_cast<double>(rank), rank_text(rank)};
    action.urgency = 0.5;
    action.confidence = v / 100.0;
    return action;
}

}  // namespace

std::vector<NextAction> detect_unexplained_drops(const RuleInputs& inputs) {
    // Without the change history a drop cannot be told apart from the user's own doing.
    if (!inputs.change_days) return {};
    return each_phrase(inputs, unexplained_drop);
}

std::vector<NextAction> detect_rival_overtakes(const RuleInputs& inputs) {
    return each_phrase(inputs, rival_overtook);
}

std::vector<NextAction> detect_volatile_holds(const RuleInputs& inputs) {
    return each_phrase(inputs, volatile_hold);
}

std::string rival_change_text(const RivalChange& change) {
    const auto quoted = [](const std::optional<std::string>& v) {
        return v ? "'" + *v + "'" : std::string("nothing");
    };
    return change.rival_name + " changed its " + std::string(field_word(change)) + " from " +
           quoted(change.old_value) + " to " + quoted(change.new_value) + " on " +
           format_day(change.day);
}

}  // namespace vorlaquin::rules
