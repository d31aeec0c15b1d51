#include "vorlaquin/engine/commands/entry.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/commands/dispatch.hpp"
#include "vorlaquin/engine/commands/gate.hpp"
#include "vorlaquin/engine/commands/system.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"

namespace vorlaquin::engine {

namespace {

ApiError reading_failure(const ActionEntry& entry, std::string_view message) {
    return api_error_invalid_input(prefix_action_error(entry, message));
}

ApiResult<Action> read_from(const wire::Value& value, const ActionEntry& entry) {
    auto action = read_action(value);
    if (!action) return unexpected(reading_failure(entry, action.error().message));
    return std::move(*action);
}

ApiResult<wire::Value> value_from(const nlohmann::json& json, const ActionEntry& entry) {
    auto value = wire::from_json(json);
    if (!value) return unexpected(reading_failure(entry, value.error()));
    return std::move(*value);
}

}  // namespace

ApiStatus run_action(Engine& engine, const Action& action, CommandOrigin origin) {
    VQ_TRY(agent_gate(engine, action, origin));
    if (is_host_system_command(action.kind())) return dispatch_system(engine, action);
    // The text rules of the command read the generic words of the current bundle.
    VQ_TRY(load_scoring_tuning(*engine.data_bundle));
    return dispatch_action(engine, action, origin);
}

ApiResult<Action> read_window_action(const nlohmann::json& action) {
    if (action.is_null())
        return unexpected(api_error_invalid_input(std::string(kActionRequiredMessage)));
    const ActionEntry entry = ActionEntry::ui_dispatch();
    return read_from(VQ_TRY(value_from(action, entry)), entry);
}

ApiStatus window_dispatch(Engine& engine, const nlohmann::json& action) {
    return run_action(engine, VQ_TRY(read_window_action(action)), CommandOrigin::app);
}

ApiResult<Action> read_ipc_dispatch_action(const nlohmann::json& params) {
    const ActionEntry entry = ActionEntry::ipc_dispatch();
    wire::Value action;
    if (params.is_object()) {
        if (auto it = params.find("action"); it != params.end()) {
            action = VQ_TRY(value_from(*it, entry));
        }
    }
    return read_from(action, entry);
}

ApiStatus ipc_dispatch(Engine& engine, const nlohmann::json& params) {
    return run_action(engine, VQ_TRY(read_ipc_dispatch_action(params)), CommandOrigin::agent);
}

ApiResult<Action> action_from_params(std::string_view method, const nlohmann::json& params) {
    if (!params.is_null() && !params.is_object()) {
        return unexpected(api_error_invalid_input(std::string(kParamsNotObjectMessage)));
    }
    const ActionEntry entry = ActionEntry::ipc_method(method);
    wire::Value payload =
        params.is_null() ? wire::Value::object() : VQ_TRY(value_from(params, entry));
    std::erase_if(payload.members(), [](const wire::Member& m) { return m.key == "type"; });
    payload.add("type", wire::Value::string(std::string(method)));
    return read_from(payload, entry);
}

ApiStatus ipc_action_method(Engine& engine, std::string_view method, const nlohmann::json& params) {
    return run_action(engine, VQ_TRY(action_from_params(method, params)), CommandOrigin::agent);
}

}  // namespace vorlaquin::engine
