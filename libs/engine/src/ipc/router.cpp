#include "vorlaquin/engine/ipc/router.hpp"

#include <array>
#include <string>

#include "vorlaquin/engine/api/declarations.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/snapshot.hpp"
#include "vorlaquin/engine/views/term.hpp"
#include "vorlaquin/engine/views/writers.hpp"

namespace vorlaquin::engine::ipc {
namespace {

constexpr std::array<std::string_view, 42> kRouterCommandNames = {
    "get_snapshot", "get_board", "get_term", "get_optimizer", "get_audit", "get_pricing",
    "get_apple_ads", "get_ads_bids", "get_product_pages", "get_product_page_searches",
    "popular_searches", "get_screenshots", "export_screenshots", "screenshots_import",
    "get_ratings", "get_change_impact", "get_actions", "get_dashboard", "get_app_insights",
    "get_reviews", "get_rival_reviews", "get_review_insights", "get_public_reviews",
    "get_search_terms", "volume_calibration", "list_markets", "search_store", "publish_preview",
    "app_facts", "console_apps", "console_accounts", "ai_status", "popularity_status",
    "next_version", "list_alerts", "list_listing_changes", "mcp_clients", "get_assistant",
    "update_status", "import_preview", "export_data", "dispatch"};

constexpr std::array<std::string_view, 5> kRouterBuiltinNames = {"ping", "auth", "wait",
                                                                 "subscribe", "methods"};

// The closures whose views are not part of the engine yet; they answer `unsupported` after
// reading what they can.
struct PendingClosure {
    std::string_view name;
    bool needs_project;
};
constexpr std::array<PendingClosure, 19> kRouterPendingClosures = {{
    {"get_optimizer", true},       {"get_audit", true},           {"get_screenshots", true},
    {"export_screenshots", true},  {"get_ratings", true},         {"get_change_impact", true},
    {"get_actions", false},        {"get_dashboard", false},      {"get_app_insights", true},
    {"get_reviews", true},         {"get_rival_reviews", true},   {"get_review_insights", false},
    {"get_public_reviews", false}, {"console_accounts", false},   {"list_alerts", false},
    {"list_listing_changes", false}, {"mcp_clients", false},      {"get_assistant", true},
    {"export_data", true},
}};

std::string router_value_kind(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer: return "integer `" + value.dump() + "`";
        case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
        case Json::value_t::string: return "string " + value.dump();
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

const Json& router_member(const Json& params, std::string_view key) {
    static const Json kRouterNull;
    if (!params.is_object()) return kRouterNull;
    auto it = params.find(key);
    return it == params.end() ? kRouterNull : *it;
}

ApiResult<std::string> router_text_param(const Json& params, std::string_view key) {
    const Json& value = router_member(params, key);
    if (value.is_string()) return value.get<std::string>();
    return unexpected(api_error_invalid_input("param \"" + std::string(key) + "\": invalid type: " +
                                              router_value_kind(value) + ", expected a string"));
}

template <class Write>
Json router_written(Write&& write) {
    JsonValueSink sink;
    write(static_cast<FieldSink&>(sink));
    return sink.take();
}

ApiResult<Json> router_get_snapshot(Engine& engine) {
    const auto snapshot = VQ_TRY(snapshot_view(engine));
    return router_written([&](FieldSink& sink) { write_snapshot(sink, snapshot); });
}

ApiResult<Json> router_get_board(Engine& engine, const Json& params) {
    const auto project_id = VQ_TRY(router_text_param(params, "projectId"));
    const auto board = VQ_TRY(board_view(engine, project_id));
    return router_written([&](FieldSink& sink) { write_board(sink, board); });
}

ApiResult<Json> router_get_term(Engine& engine, const Json& params) {
    const auto project_id = VQ_TRY(router_text_param(params, "projectId"));
    const auto keyword_id = VQ_TRY(router_text_param(params, "keywordId"));
    const auto market = VQ_TRY(router_text_param(params, "market"));
    const auto detail = VQ_TRY(term_view(engine, project_id, keyword_id, market));
    return router_written([&](FieldSink& sink) { write_term_detail(sink, detail); });
}

ApiResult<Json> router_pending(std::string_view name, bool needs_project, const Json& params) {
    if (needs_project) VQ_TRY(router_text_param(params, "projectId"));
    return unexpected(api_error(codes::unsupported, std::string(name) + " is not available yet"));
}

// The command type names, read back from the `Action` declaration of the API's declaration text,
// which is built for this call and dropped.
Json router_action_names() {
    Json names = Json::array();
    for (auto& name : api::declared_action_names(api::api_declarations())) {
        names.push_back(std::move(name));
    }
    return names;
}

Json router_names(std::span<const std::string_view> names) {
    Json out = Json::array();
    for (auto name : names) out.push_back(std::string(name));
    return out;
}

Json router_ok() {
    Json out = Json::object();
    out["ok"] = true;
    return out;
}

void router_forward_events(const std::shared_ptr<IpcConnection>& connection,
                           EventReceiver receiver) {
    const auto closing = connection->closing.get_token();
    while (!closing.stop_requested()) {
        auto got = receiver.recv_for(std::chrono::milliseconds(50));
        if (got.closed()) return;
        const EngineEvent* event = got.event();
        if (!event) continue;
        auto payload = event_payload(*event);
        const std::string line =
            payload ? encode_notification(event_channel(*event), Json::parse(payload->dump()))
                    : std::string("{}");
        if (!connection->outbound.send(line, closing)) return;
    }
}

}  // namespace

std::span<const std::string_view> command_names() { return kRouterCommandNames; }
std::span<const std::string_view> builtin_names() { return kRouterBuiltinNames; }

bool tokens_match(std::string_view expected, std::string_view offered) {
    if (expected.empty() || expected.size() != offered.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        diff |= static_cast<unsigned char>(expected[i]) ^ static_cast<unsigned char>(offered[i]);
    }
    return diff == 0;
}

std::optional<ApiResult<Json>> run_query_closure(Engine& engine, std::string_view method,
                                                 const Json& params) {
    if (method == "get_snapshot") return router_get_snapshot(engine);
    if (method == "get_board") return router_get_board(engine, params);
    if (method == "get_term") return router_get_term(engine, params);
    if (method == "get_product_page_searches") {
        auto project = router_text_param(params, "projectId");
        if (!project) return ApiResult<Json>(unexpected(project.error()));
        return ApiResult<Json>(unexpected(
            api_error(codes::unsupported, "get_product_page_searches is not available yet")));
    }
    for (const auto& pending : kRouterPendingClosures) {
        if (pending.name == method) return router_pending(method, pending.needs_project, params);
    }
    return std::nullopt;
}

void start_event_forwarder(const std::shared_ptr<IpcConnection>& connection) {
    if (connection->subscribed.exchange(true)) return;
    auto receiver = connection->engine->subscribe();
    auto work = [connection, receiver = std::make_shared<EventReceiver>(std::move(receiver))](
                    std::stop_token) { router_forward_events(connection, std::move(*receiver)); };
    if (connection->runtime) connection->runtime->spawn_thread(std::move(work));
}

ApiResult<Json> route_request(const Request& request,
                              const std::shared_ptr<IpcConnection>& connection) {
    const std::string& method = request.method;
    if (method == "ping") {
        Json out = router_ok();
        out["version"] = std::string(kIpcVersion);
        return out;
    }
    if (method == "auth") {
        const Json& token = router_member(request.params, "token");
        const std::string offered = token.is_string() ? token.get<std::string>() : std::string();
        if (!tokens_match(connection->expected_token, offered)) {
            return unexpected(api_error("unauthorized", "bad token"));
        }
        connection->authenticated.store(true);
        return router_ok();
    }
    if (!connection->authenticated.load()) {
        return unexpected(
            api_error("unauthorized", "send auth with the token from mcp.token first"));
    }
    if (method == "subscribe") {
        start_event_forwarder(connection);
        return router_ok();
    }
    if (method == "methods") {
        Json out = Json::object();
        out["commands"] = router_names(kRouterCommandNames);
        out["helpers"] = router_names(kRouterBuiltinNames);
        out["actions"] = router_action_names();
        return out;
    }
    Engine& engine = *connection->engine;
    if (auto answer = run_query_closure(engine, method, request.params)) return std::move(*answer);
    return run_query(engine, method, request.params);
}

}  // namespace vorlaquin::engine::ipc
