#include "vorlaquin/rules/rule_inputs.hpp"

namespace vorlaquin::rules {

ActionKey phrase_row_key(const PhraseRow& row) {
    return action_key(row.country, row.phrase);
}

const PhraseRow* find_phrase_row(const std::vector<PhraseRow>& rows, const ActionKey& key) {
    for (const auto& row : rows) {
        if (normalize_key(row.country) == key.market && normalize_key(row.phrase) == key.subject) {
            return &row;
        }
    }
    return nullptr;
}

ActionMetric coverage_metric(CoverageState coverage) {
    switch (coverage) {
        case CoverageState::not_read:
            return {"In your listing", std::nullopt, "not read yet"};
        case CoverageState::not_covered:
            return {"In your listing", 0.0, "no"};
        default:
            return {"In your listing", 1.0, "yes"};
    }
}

ActionMetric demand_metric(std::optional<std::uint8_t> demand) {
    if (!demand) return {"Demand", std::nullopt, "unknown"};
    return {"Demand", static_cast<double>(*demand), score_text(*demand)};
}

std::optional<ActionMetric> phrase_rank_metric(const RuleInputs& inputs, const ActionKey& key) {
    const PhraseRow* row = find_phrase_row(inputs.phrases, key);
    if (row == nullptr) return std::nullopt;
    if (!row->rank) return ActionMetric{"Rank", std::nullopt, "not ranked"};
    return ActionMetric{"Rank", static_cast<double>(*row->rank), rank_text(row->rank)};
}

}  // namespace vorlaquin::rules
