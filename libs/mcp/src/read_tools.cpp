#include "vorlaquin/mcp/read_tools.hpp"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "summary_fields.hpp"
#include "vorlaquin/mcp/json_shape.hpp"
#include "vorlaquin/mcp/summaries.hpp"
#include "vorlaquin/mcp/tool_args.hpp"

namespace vorlaquin::mcp {

namespace {

using Json = nlohmann::json;
using ReadOutcome = Result<Json, BridgeError>;

// The argument's value; null when it is absent or the arguments are not an object.
Json read_copied(const Json& arguments, std::string_view name) {
    if (!arguments.is_object()) return nullptr;
    const auto it = arguments.find(name);
    return it == arguments.end() ? Json() : *it;
}

std::optional<std::string> read_text(const Json& arguments, std::string_view name) {
    if (!arguments.is_object()) return std::nullopt;
    const auto it = arguments.find(name);
    if (it == arguments.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool read_flag(const Json& arguments, std::string_view name) {
    const Json value = read_copied(arguments, name);
    return value.is_boolean() && value.get<bool>();
}

// A params object carrying every listed argument, null for those absent.
Json read_params(const Json& arguments, std::initializer_list<std::string_view> names) {
    Json params = Json::object();
    for (const std::string_view name : names)
        params[std::string(name)] = read_copied(arguments, name);
    return params;
}

ReadOutcome read_query(AppBridge& bridge, std::string_view method, Json params) {
    return bridge_request(bridge, method, std::move(params), bridge.config().call_timeout);
}

std::pair<CallResult, CallResult> read_join(AppBridge& bridge, BridgeCall first,
                                            BridgeCall second) {
    return bridge_join(bridge, std::move(first), std::move(second), bridge.config().call_timeout);
}

const Json& read_member(const Json& object, std::string_view key) {
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto it = object.find(key);
    return it == object.end() ? absent : *it;
}

ReadOutcome read_overview(AppBridge& bridge, const Json& arguments) {
    auto [snapshot, alerts] =
        read_join(bridge, {"get_snapshot", Json::object()}, {"list_alerts", Json::object()});
    if (!snapshot) return unexpected(std::move(snapshot.error()));
    const OverviewFilter filter{read_text(arguments, "store"), read_text(arguments, "folderId"),
                                read_text(arguments, "kind")};
    return summarize_overview(*snapshot, alerts ? &*alerts : nullptr, filter);
}

ReadOutcome read_board(AppBridge& bridge, const Json& arguments) {
    const std::string project = VQ_TRY(required_str_arg(arguments, "projectId"));
    const Json board = VQ_TRY(read_query(bridge, "get_board", Json{{"projectId", project}}));
    BoardSummaryOptions options;
    if (const Json markets = read_copied(arguments, "markets"); markets.is_array()) {
        std::vector<std::string> codes;
        for (const Json& item : markets) {
            if (item.is_string()) codes.push_back(item.get<std::string>());
        }
        options.markets = std::move(codes);
    }
    if (auto section = read_text(arguments, "section")) options.section = std::move(*section);
    if (auto sort = read_text(arguments, "sort")) options.sort = std::move(*sort);
    options.limit = uint_arg_or(arguments, "limit", options.limit);
    return summarize_board(board, options);
}

// Console accounts of the asked store (a missing member and a missing argument both count as
// null), each without null members, and the console apps.
ReadOutcome read_console_apps(AppBridge& bridge, const Json& arguments) {
    const Json store = read_copied(arguments, "store");
    auto [accounts, apps] = read_join(bridge, {"console_accounts", Json::object()},
                                      {"console_apps", Json{{"store", store}}});
    if (!accounts) return unexpected(std::move(accounts.error()));
    if (!apps) return unexpected(std::move(apps.error()));
    Json kept = Json::array();
    if (accounts->is_array()) {
        for (const Json& account : *accounts) {
            if (read_member(account, "store") == store) kept.push_back(strip_nulls(account));
        }
    }
    return Json{{"accounts", std::move(kept)}, {"apps", strip_nulls(std::move(*apps))}};
}

// The search results condensed; an app some project already tracks in that store is marked with
// the first such project.
ReadOutcome read_search_store(AppBridge& bridge, const Json& arguments) {
    const Json store = read_copied(arguments, "store");
    auto [found, snapshot] = read_join(
        bridge, {"search_store", read_params(arguments, {"store", "term", "country", "limit"})},
        {"get_snapshot", Json::object()});
    if (!found) return unexpected(std::move(found.error()));
    static const Json no_projects;
    const Json& projects = snapshot ? read_member(*snapshot, "projects") : no_projects;
    const FieldMap& app_fields = summary_fields::app();
    Json results = Json::array();
    if (found->is_array()) {
        for (const Json& app : *found) {
            Json condensed = pick_fields(app, app_fields);
            const Json& id = read_member(app, "id");
            const std::string app_id = id.is_string() ? id.get<std::string>() : std::string();
            if (projects.is_array()) {
                for (const Json& project : projects) {
                    const Json& tracked_id = read_member(project, "appId");
                    if (read_member(project, "store") != store || !tracked_id.is_string() ||
                        tracked_id.get_ref<const std::string&>() != app_id) {
                        continue;
                    }
                    condensed["trackedAs"] = Json{{"kind", read_member(project, "kind")},
                                                  {"projectId", read_member(project, "id")}};
                    break;
                }
            }
            results.push_back(std::move(condensed));
        }
    }
    return Json{{"results", std::move(results)}};
}

ReadOutcome read_ratings(AppBridge& bridge, const Json& arguments) {
    Json params = read_params(arguments, {"projectId"});
    const bool has_days = arguments.is_object() && arguments.contains("days");
    params["days"] = has_days ? arguments.at("days") : Json(90);
    return read_query(bridge, "get_ratings", std::move(params));
}

ReadOutcome read_term(AppBridge& bridge, const Json& arguments) {
    const Json term = VQ_TRY(read_query(
        bridge, "get_term", read_params(arguments, {"projectId", "keywordId", "market"})));
    return summarize_term(term, uint_arg_or(arguments, "historyPoints", 30),
                          uint_arg_or(arguments, "topApps", 10));
}

ReadOutcome read_markets(AppBridge& bridge, const Json& arguments) {
    const Json markets =
        VQ_TRY(read_query(bridge, "list_markets", read_params(arguments, {"store"})));
    return summarize_markets(markets, read_flag(arguments, "featuredOnly"));
}

ReadOutcome read_ai_status(AppBridge& bridge, const Json&) {
    const Json status = VQ_TRY(read_query(bridge, "ai_status", Json::object()));
    return summarize_ai_status(status);
}

ReadOutcome read_popularity_status(AppBridge& bridge, const Json&) {
    Json status = VQ_TRY(read_query(bridge, "popularity_status", Json::object()));
    return Json{{"sources", strip_nulls(std::move(status))}};
}

ReadOutcome read_rank_alerts(AppBridge& bridge, const Json& arguments) {
    const Json alerts = VQ_TRY(read_query(bridge, "list_alerts", Json::object()));
    const Json unread = read_copied(arguments, "unreadOnly");
    return summarize_rank_alerts(alerts, unread.is_boolean() ? unread.get<bool>() : true,
                                 read_text(arguments, "projectId"),
                                 uint_arg_or(arguments, "limit", 50));
}

ReadOutcome read_optimizer(AppBridge& bridge, const Json& arguments) {
    auto state = read_query(bridge, "get_optimizer", read_params(arguments, {"projectId"}));
    if (!state) return unexpected(std::move(state.error()));
    // The optimizer's condensed form comes with the optimizer tools; until then the state is not
    // handed to the agent uncondensed.
    return unexpected(
        BridgeError::app(ApiError{"unsupported", "get_optimizer is not available yet", {}, {}}));
}

ReadOutcome read_assistant_thread(AppBridge& bridge, const Json& arguments) {
    const Json thread =
        VQ_TRY(read_query(bridge, "get_assistant", read_params(arguments, {"projectId", "scope"})));
    return summarize_assistant_thread(thread, uint_arg_or(arguments, "lastMessages", 10));
}

using ReadHandler = ReadOutcome (*)(AppBridge&, const Json&);

struct ReadToolEntry {
    std::string_view tool;
    ReadHandler handler;
};

// The tools answered with the app's result as sent: IPC method and the arguments copied as params.
struct PassThroughRead {
    std::string_view tool;
    std::string_view method;
    std::vector<std::string_view> params;
};

}  // namespace

std::optional<Result<Json, BridgeError>> run_read_tool(AppBridge& bridge, std::string_view name,
                                                       const Json& arguments) {
    static const std::vector<ReadToolEntry> condensed{
        {"get_overview", read_overview},        {"get_project_board", read_board},
        {"get_term_detail", read_term},         {"list_markets", read_markets},
        {"get_ai_status", read_ai_status},      {"get_popularity_status", read_popularity_status},
        {"list_rank_alerts", read_rank_alerts}, {"get_optimizer", read_optimizer},
        {"get_ratings", read_ratings},          {"list_console_apps", read_console_apps},
        {"search_store", read_search_store},    {"get_assistant_thread", read_assistant_thread},
    };
    static const std::vector<PassThroughRead> unchanged{
        {"get_publish_preview", "publish_preview", {"projectId"}},
        {"get_screenshots", "get_screenshots", {"projectId"}},
        {"popular_searches", "popular_searches", {"store", "country", "seed", "projectId"}},
        {"get_volume_calibration", "volume_calibration", {}},
        {"list_rival_changes", "list_listing_changes", {}},
        {"get_app_facts", "app_facts", {"store", "ids", "country"}},
        {"get_next_version", "next_version", {"projectId"}},
    };
    for (const ReadToolEntry& entry : condensed) {
        if (name == entry.tool) return entry.handler(bridge, arguments);
    }
    for (const PassThroughRead& read : unchanged) {
        if (name != read.tool) continue;
        Json params = Json::object();
        for (const std::string_view param : read.params)
            params[std::string(param)] = read_copied(arguments, param);
        return read_query(bridge, read.method, std::move(params));
    }
    return std::nullopt;
}

}  // namespace vorlaquin::mcp
