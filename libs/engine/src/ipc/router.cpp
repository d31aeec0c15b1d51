#include "vorlaquin/engine/ipc/router.hpp"
#include "vorlaquin/engine/optimizer/view.hpp"

#include <array>
#include <future>
#include <string>

#include "vorlaquin/engine/actions/actions_view.hpp"
#include "vorlaquin/engine/actions/change_impact.hpp"
#include "vorlaquin/engine/blocking.hpp"
#include "vorlaquin/engine/api/declarations.hpp"
#include "vorlaquin/engine/commands/queries.hpp"
#include "vorlaquin/engine/consoles/accounts_view.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/ipc/params.hpp"
#include "vorlaquin/engine/popularity/calibration.hpp"
#include "vorlaquin/engine/projects/listing_changes.hpp"
#include "vorlaquin/engine/queries/writers.hpp"
#include "vorlaquin/engine/runtime.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/overview.hpp"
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

const Json& router_member(const Json& params, std::string_view key) {
    static const Json kRouterNull;
    if (!params.is_object()) return kRouterNull;
    auto it = params.find(key);
    return it == params.end() ? kRouterNull : *it;
}

template <class Write>
Json router_written(Write&& write) {
    JsonValueSink sink;
    write(static_cast<FieldSink&>(sink));
    return sink.take();
}

using ClosureMade = ApiResult<QueryClosure>;

// A method whose view another part of the program provides: its parameters are read, and until
// the view is there the closure answers that the method is not available yet.
QueryClosure router_not_yet(std::string_view method) {
    return [name = std::string(method)](Engine&) -> ApiResult<Json> {
        return unexpected(api_error(codes::unsupported, name + " is not available yet"));
    };
}

ClosureMade router_get_snapshot(const Json&) {
    return QueryClosure([](Engine& engine) -> ApiResult<Json> {
        const auto snapshot = VQ_TRY(snapshot_view(engine));
        return router_written([&](FieldSink& sink) { write_snapshot(sink, snapshot); });
    });
}

ClosureMade router_get_board(const Json& params) {
    auto project_id = VQ_TRY(read_text_param(params, "projectId"));
    return QueryClosure([project_id = std::move(project_id)](Engine& engine) -> ApiResult<Json> {
        const auto board = VQ_TRY(board_view(engine, project_id));
        return router_written([&](FieldSink& sink) { write_board(sink, board); });
    });
}

ClosureMade router_get_term(const Json& params) {
    auto project_id = VQ_TRY(read_text_param(params, "projectId"));
    auto keyword_id = VQ_TRY(read_text_param(params, "keywordId"));
    auto market = VQ_TRY(read_text_param(params, "market"));
    return QueryClosure([project_id = std::move(project_id), keyword_id = std::move(keyword_id),
                         market = std::move(market)](Engine& engine) -> ApiResult<Json> {
        const auto detail = VQ_TRY(term_view(engine, project_id, keyword_id, market));
        return router_written([&](FieldSink& sink) { write_term_detail(sink, detail); });
    });
}

ClosureMade router_get_optimizer(const Json& params) {
    auto project_id = VQ_TRY(read_text_param(params, "projectId"));
    return QueryClosure([project_id = std::move(project_id)](Engine& engine) -> ApiResult<Json> {
        const auto view = VQ_TRY(build_optimizer_view(engine, project_id));
        return router_written([&](FieldSink& sink) { write_optimizer_state(sink, view); });
    });
}

ClosureMade router_get_search_terms(const Json& params) {
    auto project_id = VQ_TRY(read_text_param(params, "projectId"));
    const auto days = VQ_TRY(read_optional_u32_param(params, "days"));
    return QueryClosure(
        [project_id = std::move(project_id), days](Engine& engine) -> ApiResult<Json> {
            const auto view = VQ_TRY(search_terms_view(engine, project_id, days));
            return router_written([&](FieldSink& sink) { write_search_terms_view(sink, view); });
        });
}

ClosureMade router_volume_calibration(const Json&) {
    return QueryClosure([](Engine& engine) -> ApiResult<Json> {
        const auto view = VQ_TRY(volume_calibration(engine));
        return router_written([&](FieldSink& sink) { write_calibration_view(sink, view); });
    });
}

ClosureMade router_console_accounts(const Json&) {
    return QueryClosure([](Engine& engine) -> ApiResult<Json> {
        return Json(console_accounts_json(VQ_TRY(console_accounts_view(engine))));
    });
}

ClosureMade router_list_listing_changes(const Json&) {
    return QueryClosure([](Engine& engine) -> ApiResult<Json> {
        Json out = Json::array();
        for (const auto& change : VQ_TRY(listing_changes_view(engine))) {
            out.push_back(Json(listing_change_json(change)));
        }
        return out;
    });
}

ClosureMade router_get_change_impact(const Json& params) {
    auto project_id = VQ_TRY(read_text_param(params, "projectId"));
    const auto days = VQ_TRY(read_optional_u32_param(params, "days"));
    return QueryClosure(
        [project_id = std::move(project_id), days](Engine& engine) -> ApiResult<Json> {
            const auto view = VQ_TRY(build_change_impact_view(engine, project_id, days));
            return router_written([&](FieldSink& sink) { write_change_impact_view(sink, view); });
        });
}

ClosureMade router_get_actions(const Json& params) {
    auto project_id = VQ_TRY(read_optional_text_param(params, "projectId"));
    return QueryClosure([project_id = std::move(project_id)](Engine& engine) -> ApiResult<Json> {
        const auto view = VQ_TRY(build_actions_view(engine, project_id));
        return router_written([&](FieldSink& sink) { write_actions_view(sink, view); });
    });
}

ClosureMade router_get_dashboard(const Json&) {
    return QueryClosure([](Engine& engine) -> ApiResult<Json> {
        const auto view = VQ_TRY(build_dashboard_view(engine));
        return router_written([&](FieldSink& sink) { write_dashboard_view(sink, view); });
    });
}

ClosureMade router_get_app_insights(const Json& params) {
    auto project_id = VQ_TRY(read_text_param(params, "projectId"));
    const auto days = VQ_TRY(read_optional_u32_param(params, "days"));
    return QueryClosure(
        [project_id = std::move(project_id), days](Engine& engine) -> ApiResult<Json> {
            const auto view = VQ_TRY(build_app_insights_view(engine, project_id, days));
            return router_written([&](FieldSink& sink) { write_app_insights_view(sink, view); });
        });
}

// ---- methods whose views are still to come: parameters first, in the order the method reads them

ClosureMade router_project_only(const Json& params, std::string_view method) {
    VQ_TRY(read_text_param(params, "projectId"));
    return router_not_yet(method);
}

ClosureMade router_no_params(const Json&, std::string_view method) { return router_not_yet(method); }

// `get_ratings` (whose view takes 90 days when none are given).
ClosureMade router_project_days(const Json& params, std::string_view method) {
    VQ_TRY(read_text_param(params, "projectId"));
    VQ_TRY(read_optional_u32_param(params, "days"));
    return router_not_yet(method);
}

ClosureMade router_export_screenshots(const Json& params, std::string_view method) {
    VQ_TRY(read_text_param(params, "projectId"));
    VQ_TRY(read_export_layout_param(params));
    return router_not_yet(method);
}

ClosureMade router_get_reviews(const Json& params, std::string_view method) {
    VQ_TRY(read_text_param(params, "projectId"));
    VQ_TRY(read_reviews_query_param(params));
    return router_not_yet(method);
}

ClosureMade router_get_rival_reviews(const Json& params, std::string_view method) {
    VQ_TRY(read_text_param(params, "projectId"));
    VQ_TRY(read_optional_text_param(params, "country"));
    VQ_TRY(read_optional_text_param(params, "appId"));
    return router_not_yet(method);
}

ClosureMade router_get_review_insights(const Json& params, std::string_view method) {
    VQ_TRY(read_store_param(params));
    VQ_TRY(read_optional_text_param(params, "country"));
    VQ_TRY(read_optional_text_list_param(params, "appIds"));
    VQ_TRY(read_optional_text_param(params, "againstProjectId"));
    return router_not_yet(method);
}

ClosureMade router_get_public_reviews(const Json& params, std::string_view method) {
    VQ_TRY(read_store_param(params));
    VQ_TRY(read_text_param(params, "country"));
    VQ_TRY(read_text_list_param(params, "appIds"));
    VQ_TRY(read_public_reviews_query_param(params));
    return router_not_yet(method);
}

ClosureMade router_get_assistant(const Json& params, std::string_view method) {
    VQ_TRY(read_text_param(params, "projectId"));
    VQ_TRY(read_assistant_scope_param(params));
    return router_not_yet(method);
}

ClosureMade router_export_data(const Json& params, std::string_view method) {
    VQ_TRY(read_text_param(params, "projectId"));
    VQ_TRY(read_text_param(params, "what"));
    VQ_TRY(read_export_format_param(params));
    return router_not_yet(method);
}

ClosureMade router_get_product_page_searches(const Json& params, std::string_view method) {
    VQ_TRY(read_text_param(params, "projectId"));
    VQ_TRY(read_text_param(params, "locale"));
    VQ_TRY(read_text_list_param(params, "keywords"));
    return router_not_yet(method);
}

struct ClosureMethod {
    std::string_view name;
    ClosureMade (*view)(const Json& params);                            // its view exists
    ClosureMade (*waiting)(const Json& params, std::string_view name);  // its view is to come
};

constexpr std::array<ClosureMethod, 25> kRouterClosures = {{
    {"get_snapshot", router_get_snapshot, nullptr},
    {"get_board", router_get_board, nullptr},
    {"get_term", router_get_term, nullptr},
    {"get_optimizer", router_get_optimizer, nullptr},
    {"get_audit", nullptr, router_project_only},
    {"get_screenshots", nullptr, router_project_only},
    {"export_screenshots", nullptr, router_export_screenshots},
    {"get_ratings", nullptr, router_project_days},
    {"get_change_impact", router_get_change_impact, nullptr},
    {"get_actions", router_get_actions, nullptr},
    {"get_dashboard", router_get_dashboard, nullptr},
    {"get_app_insights", router_get_app_insights, nullptr},
    {"get_reviews", nullptr, router_get_reviews},
    {"get_rival_reviews", nullptr, router_get_rival_reviews},
    {"get_review_insights", nullptr, router_get_review_insights},
    {"get_public_reviews", nullptr, router_get_public_reviews},
    {"get_search_terms", router_get_search_terms, nullptr},
    {"volume_calibration", router_volume_calibration, nullptr},
    {"console_accounts", router_console_accounts, nullptr},
    {"list_alerts", nullptr, router_no_params},
    {"list_listing_changes", router_list_listing_changes, nullptr},
    {"mcp_clients", nullptr, router_no_params},
    {"get_assistant", nullptr, router_get_assistant},
    {"export_data", nullptr, router_export_data},
    {"get_product_page_searches", nullptr, router_get_product_page_searches},
}};

// The command type names, read back from the `Action` declaration of the API's declaration text,
// which is built for this call and dropped.
Json router_action_names() {
    Json names = Json::array();
    for (auto& name : api::read_action_names(api::api_declarations())) {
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

std::optional<ApiResult<QueryClosure>> make_query_closure(std::string_view method,
                                                         const Json& params) {
    for (const auto& entry : kRouterClosures) {
        if (entry.name != method) continue;
        return entry.view ? entry.view(params) : entry.waiting(params, entry.name);
    }
    return std::nullopt;
}

ApiResult<Json> run_closure_blocking(Runtime* runtime, std::shared_ptr<Engine> engine,
                                     QueryClosure closure) {
    if (!runtime) {
        try {
            return closure(*engine);
        } catch (...) {
            return unexpected(blocking_task_failed(current_failure_text()));
        }
    }
    // Shared, so that a closure still running after its waiter has gone can still set it.
    auto outcome = std::make_shared<std::promise<ApiResult<Json>>>();
    auto ready = outcome->get_future();
    run_blocking(*runtime, std::move(engine), std::move(closure),
                 [outcome](ApiResult<Json> result) { outcome->set_value(std::move(result)); });
    try {
        return ready.get();
    } catch (const std::future_error& error) {  // the pool dropped the task unrun at shutdown
        return unexpected(blocking_task_failed(error.what()));
    }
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
    if (auto closure = make_query_closure(method, request.params)) {
        if (!*closure) return unexpected(std::move(*closure).error());
        return run_closure_blocking(connection->runtime, connection->engine,
                                    std::move(**closure));
    }
    return run_query(*connection->engine, method, request.params);
}

}  // namespace vorlaquin::engine::ipc
