#include <algorithm>
#include <unordered_map>

#include "actions/rule_table.hpp"
#include "vorlaquin/rules/action_registry.hpp"

namespace vorlaquin::rules {
namespace {

const RuleTableRow* table_row(std::string_view id) {
    for (const auto& row : kRuleTable) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

bool supersedes(const RuleTableRow& row, std::string_view rule) {
    return std::find(row.supersedes.begin(), row.supersedes.end(), rule) != row.supersedes.end();
}

// Candidates grouped by key, so that each candidate is compared only with those about the same
// thing.
class CandidatesByKey {
  public:
    explicit CandidatesByKey(std::span<const ActionCandidate> candidates) {
        groups_.reserve(candidates.size());
        for (const auto& c : candidates) groups_[joined(c.action.key)].push_back(&c);
    }
    const std::vector<const ActionCandidate*>& same_key(const ActionCandidate& c) const {
        return groups_.at(joined(c.action.key));
    }

  private:
    static std::string joined(const ActionKey& key) {
        std::string out = key.market;
        out.push_back('\0');
        out += key.subject;
        return out;
    }
    std::unordered_map<std::string, std::vector<const ActionCandidate*>> groups_;
};

bool is_superseded(const CandidatesByKey& by_key, const ActionCandidate& candidate) {
    for (const ActionCandidate* other : by_key.same_key(candidate)) {
        if (other->fingerprint == candidate.fingerprint) continue;
        const RuleTableRow* row = table_row(other->action.rule);
        if (row != nullptr && supersedes(*row, candidate.action.rule)) return true;
    }
    return false;
}

}  // namespace

ActionBand action_band(std::uint8_t impact) {
    if (impact >= 80) return ActionBand::critical;
    if (impact >= 60) return ActionBand::high;
    if (impact >= 35) return ActionBand::medium;
    return ActionBand::low;
}

std::string_view action_band_word(ActionBand band) {
    static constexpr std::string_view kWords[] = {"critical", "high", "medium", "low"};
    return kWords[static_cast<std::size_t>(band)];
}

std::optional<std::size_t> rule_position(std::string_view id) {
    const RuleTableRow* row = table_row(id);
    if (row == nullptr) return std::nullopt;
    return static_cast<std::size_t>(row - kRuleTable.data());
}

void next_action_order(std::vector<ActionCandidate>& candidates) {
    const auto position = [](const ActionCandidate& c) {
        return rule_position(c.action.rule).value_or(kRuleTable.size());
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const ActionCandidate& a, const ActionCandidate& b) {
                         if (a.impact != b.impact) return a.impact > b.impact;
                         const std::size_t pa = position(a);
                         const std::size_t pb = position(b);
                         if (pa != pb) return pa < pb;
                         return a.fingerprint < b.fingerprint;
                     });
}

OpenActionSelection select_open_actions(std::span<const ActionCandidate> candidates,
                                        const std::unordered_set<std::string>& stored,
                                        std::uint32_t open_count) {
    const CandidatesByKey by_key(candidates);
    OpenActionSelection selection;
    std::uint32_t budget = open_count >= kMaxOpenActions ? 0 : kMaxOpenActions - open_count;
    for (const auto& candidate : candidates) {
        if (is_superseded(by_key, candidate)) continue;
        if (stored.contains(candidate.fingerprint)) {
            selection.kept.push_back(candidate.fingerprint);
        } else if (budget > 0) {
            selection.kept.push_back(candidate.fingerprint);
            selection.added.push_back(candidate.fingerprint);
            --budget;
        }
    }
    return selection;
}

}  // namespace vorlaquin::rules
