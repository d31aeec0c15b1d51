// The next actions of one tracked app: the rule inputs gathered from the database and the views,
// the seventeen rules run over them, every candidate scored (impact 0..100 and its band),
// fingerprinted, ordered and de-duplicated.
//
// `project_next_actions` keeps its result in the engine's `action_input_cache`, one entry per
// project, reused while the UTC day, the stored data the rules read (three fingerprint texts read
// on a pooled read-only connection) and the metric driver stay the same. The memo's lock is held
// only for the look-up and the store; two callers may compute one project at once (the last store
// wins). Synchronous; callers run it on the blocking pool.
//
// Gathering: the board, coverage, keywords and search results must be readable or the gathering
// fails; every other source that fails is logged as a warning ("actions: ...", fields `message`,
// `error`, `project`) and left empty.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/rules/action_registry.hpp"
#include "vorlaquin/rules/rule_inputs.hpp"
#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::string_view kNextActionsTarget = "engine::workflows::next_actions";

// The actions of one app, shared read-only by the memo and every caller.
struct ProjectActions {
    rules::RuleInputs inputs;  // kept so that a rule's metric can be measured again
    std::vector<rules::ActionCandidate> actions;  // final order, one per fingerprint
};

ApiResult<rules::RuleInputs> gather_action_inputs(Engine& engine,
                                                  const storage::ProjectRow& project);

// Counts, sums and newest times of the tables the rules read: the keyword board's fingerprint,
// the listing and change text and the console text. Equal texts mean unchanged inputs.
struct ActionDataFingerprint {
    std::string keywords;
    std::string listing;
    std::string console;
};
storage::StorageResult<ActionDataFingerprint> project_data_fingerprint(storage::Connection& conn,
                                                                       std::int64_t project_id);

// "Popularity" or "Estimate".
std::string_view metric_driver_label(MetricDriver driver);

// Scores, fingerprints, orders and de-duplicates the rules' actions (no reads).
std::vector<rules::ActionCandidate> score_next_actions(const rules::RuleInputs& inputs);

ApiResult<std::shared_ptr<const ProjectActions>> project_next_actions(
    Engine& engine, const storage::ProjectRow& project);

// {"label", "text", "value"} of the rule's current metric for the action's market and subject;
// none for an unknown rule or a subject the rule no longer measures. A value that is absent or
// not finite is null.
std::optional<std::string> action_metric_json(const rules::RuleInputs& inputs,
                                              std::string_view rule, std::string_view market,
                                              std::string_view subject);

}  // namespace vorlaquin::engine
