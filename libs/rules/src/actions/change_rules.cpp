// drop_after_change: a cluster of recent changes after which many tracked phrases fell.
#include <algorithm>

#include "actions/texts.hpp"
#include "vorlaquin/rules/action_rules.hpp"

namespace vorlaquin::rules {
namespace {

using std::chrono::days;
using Cluster = std::vector<const ChangeDrop*>;

std::string change_subject(std::int64_t id) {
    return "change:" + std::to_string(id);
}

// The member with the most falls; the earlier day, then the smaller id, on a tie.
const ChangeDrop* main_change(const Cluster& cluster) {
    const ChangeDrop* best = cluster.front();
    for (const ChangeDrop* c : cluster) {
        if (c->fell != best->fell) {
            if (c->fell > best->fell) best = c;
        } else if (c->day != best->day) {
            if (c->day < best->day) best = c;
        } else if (c->id < best->id) {
            best = c;
        }
    }
    return best;
}

NextAction cluster_action(const Cluster& cluster) {
    const ChangeDrop& m = *main_change(cluster);
    std::vector<const ChangeDrop*> others;
    for (const ChangeDrop* c : cluster) {
        if (c->id != m.id) others.push_back(c);
    }
    const std::size_t k = others.size();

    NextAction action;
    action.rule = "drop_after_change";
    action.key = action_key("", change_subject(m.id));
    action.title = "Look into the rank drop after '" + m.label + "' on " + texts::day_month(m.day);
    if (k == 1) {
        action.title += " and 1 change near it";
    } else if (k >= 2) {
        action.title += " and " + std::to_string(k) + " changes near it";
    }
    action.why = std::to_string(m.fell) + " of " + std::to_string(m.compared) +
                 " phrases fell after it and " + std::to_string(m.climbed) + " climbed.";
    if (!m.falls.empty())
        action.why += " Biggest fall: " + biggest_fall_text(m.falls.front()) + ".";
    if (!m.complete) action.why += " The weeks after it are not over yet.";

    action.evidence = {
        {"Change", m.label},
        {"Day", format_day(m.day)},
        {"Phrases fell", std::to_string(m.fell) + " of " + std::to_string(m.compared)},
        {"Phrases climbed", std::to_string(m.climbed)}};
    if (!m.falls.empty()) {
        std::vector<std::string> falls;
        for (std::size_t i = 0; i < std::min<std::size_t>(m.falls.size(), 3); ++i) {
            falls.push_back(biggest_fall_text(m.falls[i]));
        }
        action.evidence.push_back({"Biggest falls", texts::joined(falls, "; ")});
    }
    if (!m.markets_down.empty()) {
        std::vector<std::string> markets;
        for (const auto& country : m.markets_down) markets.push_back(texts::upper_ascii(country));
        action.evidence.push_back({"Markets down", texts::joined(markets, ", ")});
    }
    if (k >= 1) {
        std::vector<std::string> near;
        for (const ChangeDrop* c : others) {
            near.push_back("'" + c->label + "' on " + texts::day_month(c->day));
        }
        action.evidence.push_back({"Changes the same week", texts::joined(near, "; ")});
    }
    action.metric = count_metric("Phrases fell", m.fell);
    action.target = ChangesTarget{m.id};
    action.value = std::clamp(2.0 * m.fell / std::max<std::uint32_t>(m.compared, 1), 0.1, 1.0);
    action.urgency = m.signal_down ? 0.9 : 0.6;
    action.confidence = m.complete ? 0.8 : 0.5;
    return action;
}

}  // namespace

std::vector<std::vector<const ChangeDrop*>> change_drop_groups(
    const std::vector<ChangeDrop>& changes, Day today) {
    std::vector<const ChangeDrop*> kept;
    for (const auto& c : changes) {
        if (c.day < today - days(45) || c.fell < 2) continue;
        if (!c.signal_down && c.fell < 2 * std::max<std::uint32_t>(c.climbed, 1)) continue;
        kept.push_back(&c);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const ChangeDrop* a, const ChangeDrop* b) {
        if (a->day != b->day) return a->day < b->day;
        return a->id < b->id;
    });
    std::vector<Cluster> groups;
    for (const ChangeDrop* c : kept) {
        if (groups.empty() || c->day >= groups.back().front()->day + days(8)) groups.emplace_back();
        groups.back().push_back(c);
    }
    return groups;
}

std::string biggest_fall_text(const RankFall& fall) {
    return "'" + fall.phrase + "' from " + rank_text(fall.before) + " to " + rank_text(fall.after) +
           " in " + texts::upper_ascii(fall.country);
}

std::vector<NextAction> detect_drop_after_change(const RuleInputs& inputs) {
    std::vector<NextAction> actions;
    for (const auto& cluster : change_drop_groups(inputs.changes, inputs.today)) {
        actions.push_back(cluster_action(cluster));
    }
    return actions;
}

std::optional<ActionMetric> drop_after_change_metric(const RuleInputs& inputs,
                                                     const ActionKey& key) {
    const auto found =
        std::find_if(inputs.changes.begin(), inputs.changes.end(),
                     [&](const ChangeDrop& c) { return change_subject(c.id) == key.subject; });
    if (found == inputs.changes.end()) return std::nullopt;
    std::uint32_t fell = found->fell;
    for (const auto& cluster : change_drop_groups(inputs.changes, inputs.today)) {
        if (change_subject(cluster.front()->id) != key.subject) continue;
        fell = 0;
        for (const ChangeDrop* c : cluster) fell = std::max(fell, c->fell);
        break;
    }
    return count_metric("Phrases fell", fell);
}

}  // namespace vorlaquin::rules
