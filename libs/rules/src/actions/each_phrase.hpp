// Running a per-phrase rule over every tracked phrase of the inputs.
#pragma once

#include <vector>

#include "vorlaquin/rules/action_rules.hpp"

namespace vorlaquin::rules {

// The actions `body(inputs, row)` gives for the phrases, in phrase order; rows it passes over
// (none) add nothing.
template <typename Body>
std::vector<NextAction> each_phrase(const RuleInputs& inputs, Body body) {
    std::vector<NextAction> actions;
    for (const auto& row : inputs.phrases) {
        if (auto action = body(inputs, row)) actions.push_back(std::move(*action));
    }
    return actions;
}

}  // namespace vorlaquin::rules
