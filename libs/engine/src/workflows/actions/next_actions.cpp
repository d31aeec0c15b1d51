#include "vorlaquin/engine/actions/next_actions.hpp"

#include <cmath>
#include <unordered_set>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/actions/records.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/storage/board_read.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::engine {
namespace {

// The listing and change text: listings, coverage, change events, the home market, every app's
// listing changes (rivals' renames) and the audit's competitor choices.
constexpr std::string_view kListingFingerprintSql =
    "SELECT "
    "(SELECT count(*) || ':' || ifnull(max(fetched_at), 0) FROM listings WHERE project_id = ?1) "
    "|| '|' || "
    "(SELECT count(*) || ':' || ifnull(max(checked_at), 0) || ':' || ifnull(sum(covered), 0) "
    "FROM listing_coverage WHERE project_id = ?1) || '|' || "
    "(SELECT count(*) || ':' || ifnull(max(updated_at), 0) FROM change_events "
    "WHERE project_id = ?1) || '|' || "
    // The home market, rival apps' renames and audit competitor choices feed the rank and
    // market rules.
    "(SELECT ifnull(main_country, '') FROM projects WHERE id = ?1) || '|' || "
    "(SELECT count(*) || ':' || ifnull(max(created_at), 0) FROM listing_changes) || '|' || "
    "(SELECT count(*) FROM audit_dismissed WHERE project_id = ?1) || ':' || "
    "(SELECT count(*) FROM audit_manual_competitors WHERE project_id = ?1)";

constexpr std::string_view kConsoleFingerprintSql =
    "SELECT "
    "(SELECT count(*) || ':' || ifnull(max(fetched_at), 0) || ':' || count(reply_body) || ':' || "
    "ifnull(max(reply_at), 0) FROM store_reviews WHERE project_id = ?1) || '|' || "
    "(SELECT count(*) || ':' || ifnull(max(day), '') || ':' || ifnull(sum(rating_count), 0) "
    "FROM rating_history WHERE project_id = ?1) || '|' || "
    "(SELECT count(*) || ':' || ifnull(max(day), '') || ':' || ifnull(sum(page_views), 0) || ':' "
    "|| ifnull(sum(downloads), 0) FROM store_analytics WHERE project_id = ?1) || '|' || "
    "(SELECT count(*) || ':' || ifnull(max(updated_at), 0) FROM audit_countries "
    "WHERE project_id = ?1) || '|' || "
    "(SELECT ifnull(console_account_id, '') FROM projects WHERE id = ?1)";

struct ActionMemo {
    std::string key;
    std::shared_ptr<const ProjectActions> actions;
};

std::string memo_slot(std::int64_t project_id) {
    return std::to_string(project_id);
}

}  // namespace

std::string_view metric_driver_label(MetricDriver driver) {
    return driver == MetricDriver::popularity ? "Popularity" : "Estimate";
}

storage::StorageResult<ActionDataFingerprint> project_data_fingerprint(storage::Connection& conn,
                                                                       std::int64_t project_id) {
    ActionDataFingerprint fp;
    fp.keywords = VQ_TRY(storage::read_board_fingerprint(conn, project_id));
    fp.listing = VQ_TRY(storage::query_one(conn, kListingFingerprintSql,
                                           storage::first_column<std::string>, project_id));
    fp.console = VQ_TRY(storage::query_one(conn, kConsoleFingerprintSql,
                                           storage::first_column<std::string>, project_id));
    return fp;
}

std::vector<rules::ActionCandidate> score_next_actions(const rules::RuleInputs& inputs) {
    std::vector<rules::ActionCandidate> scored;
    for (const auto& rule : rules::action_rules()) {
        for (auto& action : rule.detect(inputs)) {
            rules::ActionCandidate c;
            c.fingerprint = rules::action_fingerprint(rule.id, inputs.store, inputs.app_key,
                                                      action.key.market, action.key.subject);
            c.impact = rules::action_impact(action, rule.capped);
            c.action = std::move(action);
            if (c.action.rule.empty()) c.action.rule = std::string(rule.id);
            scored.push_back(std::move(c));
        }
    }
    rules::next_action_order(scored);
    std::unordered_set<std::string> seen;
    std::vector<rules::ActionCandidate> kept;
    kept.reserve(scored.size());
    for (auto& c : scored) {
        if (seen.insert(c.fingerprint).second) kept.push_back(std::move(c));
    }
    kept.shrink_to_fit();
    return kept;
}

ApiResult<std::shared_ptr<const ProjectActions>> project_next_actions(
    Engine& engine, const storage::ProjectRow& project) {
    auto fingerprint = storage::with_reader(engine.db, [&](storage::Connection& conn) {
        return project_data_fingerprint(conn, project.id);
    });
    if (!fingerprint) return unexpected(storage_error_to_api(std::move(fingerprint).error()));
    const auto settings = VQ_TRY(load_settings(engine));
    const Day today = utc_day(engine.clock().now());
    std::string key = format_day(today);
    for (std::string_view part : {std::string_view(fingerprint->keywords),
                                  metric_driver_label(settings.metric_driver),
                                  std::string_view(fingerprint->listing),
                                  std::string_view(fingerprint->console)}) {
        key += '|';
        key += part;
    }
    const std::string slot = memo_slot(project.id);
    if (auto memo = engine.action_input_cache.get<ActionMemo>(slot); memo && memo->key == key) {
        return memo->actions;
    }
    auto result = std::make_shared<ProjectActions>();
    result->inputs = VQ_TRY(gather_action_inputs(engine, project));
    result->actions = score_next_actions(result->inputs);
    std::shared_ptr<const ProjectActions> shared = std::move(result);
    engine.action_input_cache.put<ActionMemo>(
        slot, std::make_shared<const ActionMemo>(ActionMemo{std::move(key), shared}));
    return shared;
}

std::optional<std::string> action_metric_json(const rules::RuleInputs& inputs,
                                              std::string_view rule, std::string_view market,
                                              std::string_view subject) {
    const auto metric = rules::metric_for_rule(rule, inputs, rules::ActionKey{std::string(market),
                                                                              std::string(subject)});
    if (!metric) return std::nullopt;
    std::string out = "{\"label\":";
    append_json_text(out, metric->label);
    out += ",\"text\":";
    append_json_text(out, metric->text);
    out += ",\"value\":";
    if (metric->value && std::isfinite(*metric->value)) {
        if (*metric->value == std::floor(*metric->value) && std::fabs(*metric->value) < 1e15) {
            out += std::to_string(static_cast<std::int64_t>(*metric->value));
        } else {
            append_decimal_text(out, *metric->value);
        }
    } else {
        out += "null";
    }
    out.push_back('}');
    return out;
}

}  // namespace vorlaquin::engine
