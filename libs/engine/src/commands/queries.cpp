#include "vorlaquin/engine/commands/queries.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/actions/actions_view.hpp"
#include "vorlaquin/engine/actions/change_impact.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/engine/consoles/console_apps.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/popular/popular_searches.hpp"
#include "vorlaquin/engine/popularity/calibration.hpp"
#include "vorlaquin/engine/projects/app_facts.hpp"
#include "vorlaquin/engine/queries/console_queries.hpp"
#include "vorlaquin/engine/queries/popularity_status.hpp"
#include "vorlaquin/engine/queries/publish_preview.hpp"
#include "vorlaquin/engine/queries/store_search.hpp"
#include "vorlaquin/engine/queries/waiting_queries.hpp"
#include "vorlaquin/engine/queries/writers.hpp"
#include "vorlaquin/engine/search_terms/view.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/overview.hpp"
#include "vorlaquin/engine/views/snapshot.hpp"
#include "vorlaquin/engine/views/writers.hpp"
#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/value.hpp"
#include "vorlaquin/storage/jobs.hpp"

namespace vorlaquin::engine {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t kWaitMaxMs = 600'000;
constexpr std::int64_t kWaitDefaultMs = 120'000;
constexpr std::chrono::milliseconds kWaitPoll{20};

ApiError query_param_error(std::string_view name, std::string_view fault) {
    return api_error_invalid_input("param \"" + std::string(name) + "\": " + std::string(fault));
}

const Json& query_member(const Json& params, std::string_view name) {
    static const Json kNull;
    if (!params.is_object()) return kNull;
    const auto it = params.find(name);
    return it == params.end() ? kNull : *it;
}

template <class T>
ApiResult<T> query_convert(const Json& value, std::string_view name) {
    auto wire_value = wire::from_json(value);
    if (!wire_value) return unexpected(query_param_error(name, wire_value.error()));
    auto decoded = wire::decode<T>(*wire_value);
    if (!decoded) return unexpected(query_param_error(name, decoded.error().message));
    return std::move(*decoded);
}

// A required parameter: a missing member (or params that are not an object) reads as null.
template <class T>
ApiResult<T> read_param(const Json& params, std::string_view name) {
    return query_convert<T>(query_member(params, name), name);
}

// An optional parameter: missing or null is none.
template <class T>
ApiResult<std::optional<T>> read_opt_param(const Json& params, std::string_view name) {
    const Json& value = query_member(params, name);
    if (value.is_null()) return std::optional<T>{};
    return std::optional<T>(VQ_TRY(query_convert<T>(value, name)));
}

// A result in the IPC form: objects with their keys in byte order.
template <class Write>
Json query_written(Write&& write) {
    JsonValueSink sink;
    write(static_cast<FieldSink&>(sink));
    return sink.take();
}

// A method whose body another part of the system provides; until it is connected the call reads
// its parameters and answers that it is not there yet.
ApiError query_not_yet(std::string_view name) {
    return api_error(codes::unsupported, std::string(name) + " is not available yet");
}

using QueryResult = ApiResult<Json>;
using QueryBody = QueryResult (*)(Engine&, const Json&);

// A method whose workflow is still to come: its checks' refusal, else "not available yet".
QueryResult query_waiting(std::string_view name, const ApiStatus& checked) {
    if (!checked) return unexpected(checked.error());
    return unexpected(query_not_yet(name));
}

std::optional<std::string_view> query_view_of(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

QueryResult query_list_markets(Engine&, const Json& params) {
    const auto store = VQ_TRY(read_param<Store>(params, "store"));
    return query_written([&](FieldSink& sink) { write_market_list(sink, store); });
}

QueryResult query_update_status(Engine& engine, const Json&) {
    return Json(update_status_json(engine.host->current_update_status()));
}

QueryResult query_app_facts(Engine& engine, const Json& params) {
    const auto ids = VQ_TRY(read_param<std::vector<std::string>>(params, "ids"));
    const auto store = VQ_TRY(read_param<Store>(params, "store"));
    const auto country = VQ_TRY(read_param<std::string>(params, "country"));
    const auto facts = VQ_TRY(load_app_facts(engine, store, country, ids));
    Json out = Json::array();
    for (const auto& f : facts) out.push_back(Json(app_facts_json(f)));
    return out;
}

QueryResult query_ai_status(Engine&, const Json&) { return unexpected(query_not_yet("ai_status")); }

QueryResult query_get_pricing(Engine& engine, const Json& params) {
    const auto refresh = VQ_TRY(read_opt_param<bool>(params, "refresh"));
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    return query_waiting("get_pricing", get_pricing(engine, refresh.value_or(false), project));
}

QueryResult query_get_ads_bids(Engine& engine, const Json& params) {
    const auto keywords = VQ_TRY(read_opt_param<std::vector<std::string>>(params, "keywords"));
    const auto account = VQ_TRY(read_opt_param<std::string>(params, "accountId"));
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    const auto country = VQ_TRY(read_param<std::string>(params, "country"));
    return query_waiting("get_ads_bids",
                         get_ads_bids(engine, keywords, query_view_of(account), project, country));
}

QueryResult query_search_store(Engine& engine, const Json& params) {
    const auto store = VQ_TRY(read_param<Store>(params, "store"));
    const auto term = VQ_TRY(read_param<std::string>(params, "term"));
    const auto country = VQ_TRY(read_param<std::string>(params, "country"));
    const auto limit = VQ_TRY(read_opt_param<std::uint32_t>(params, "limit"));
    const auto apps = VQ_TRY(search_store(engine, store, term, country, limit));
    return query_written([&](FieldSink& sink) { write_app_summaries(sink, apps); });
}

QueryResult query_console_apps(Engine& engine, const Json& params) {
    const auto store = VQ_TRY(read_param<Store>(params, "store"));
    return Json(console_apps_json(VQ_TRY(collect_console_apps(engine, store)).apps));
}

QueryResult query_next_version(Engine& engine, const Json& params) {
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    const auto next = VQ_TRY(next_version(engine, project));
    return query_written([&](FieldSink& sink) { write_next_version(sink, next); });
}

QueryResult query_get_apple_ads(Engine& engine, const Json& params) {
    const auto days = VQ_TRY(read_opt_param<std::uint32_t>(params, "days"));
    const auto account = VQ_TRY(read_opt_param<std::string>(params, "accountId"));
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    return query_waiting("get_apple_ads",
                         get_apple_ads(engine, days, query_view_of(account), project));
}

QueryResult query_import_preview(Engine& engine, const Json& params) {
    const auto format = VQ_TRY(read_param<ImportFormat>(params, "format"));
    const auto file_name = VQ_TRY(read_param<std::string>(params, "fileName"));
    const auto content = VQ_TRY(read_param<std::string>(params, "content"));
    return query_waiting("import_preview", import_preview(engine, format, file_name, content));
}

QueryResult query_publish_preview(Engine& engine, const Json& params) {
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    const auto preview = VQ_TRY(publish_preview(engine, project));
    return query_written([&](FieldSink& sink) { write_publish_preview(sink, preview); });
}

QueryResult query_popular_searches(Engine& engine, const Json& params) {
    const auto project = VQ_TRY(read_opt_param<std::string>(params, "projectId"));
    const auto store = VQ_TRY(read_param<Store>(params, "store"));
    const auto country = VQ_TRY(read_param<std::string>(params, "country"));
    const auto seed = VQ_TRY(read_param<std::string>(params, "seed"));
    const auto found = VQ_TRY(popular_searches(engine, query_view_of(project), store, country,
                                               seed, engine.shutdown_token()));
    return query_written([&](FieldSink& sink) { write_popular_searches(sink, found); });
}

QueryResult query_get_product_pages(Engine& engine, const Json& params) {
    const auto refresh = VQ_TRY(read_opt_param<bool>(params, "refresh"));
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    return query_waiting("get_product_pages",
                         get_product_pages(engine, refresh.value_or(false), project));
}

QueryResult query_popularity_status(Engine& engine, const Json&) {
    const auto list = VQ_TRY(popularity_status(engine));
    return query_written([&](FieldSink& sink) { write_popularity_statuses(sink, list); });
}

QueryResult query_get_search_terms(Engine& engine, const Json& params) {
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    const auto days = VQ_TRY(read_opt_param<std::uint32_t>(params, "days"));
    const auto view = VQ_TRY(search_terms_view(engine, project, days));
    return query_written([&](FieldSink& sink) { write_search_terms_view(sink, view); });
}

QueryResult query_volume_calibration(Engine& engine, const Json&) {
    const auto view = VQ_TRY(volume_calibration(engine));
    return query_written([&](FieldSink& sink) { write_calibration_view(sink, view); });
}

QueryResult query_screenshots_import(Engine& engine, const Json& params) {
    const auto locale = VQ_TRY(read_opt_param<std::string>(params, "locale"));
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    return query_waiting("screenshots_import",
                         screenshots_import(engine, query_view_of(locale), project));
}

QueryResult query_get_change_impact(Engine& engine, const Json& params) {
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    const auto days = VQ_TRY(read_opt_param<std::uint32_t>(params, "days"));
    const auto view = VQ_TRY(build_change_impact_view(engine, project, days));
    return query_written([&](FieldSink& sink) { write_change_impact_view(sink, view); });
}

QueryResult query_get_actions(Engine& engine, const Json& params) {
    const auto project = VQ_TRY(read_opt_param<std::string>(params, "projectId"));
    const auto view = VQ_TRY(build_actions_view(engine, project));
    return query_written([&](FieldSink& sink) { write_actions_view(sink, view); });
}

QueryResult query_get_dashboard(Engine& engine, const Json&) {
    const auto view = VQ_TRY(build_dashboard_view(engine));
    return query_written([&](FieldSink& sink) { write_dashboard_view(sink, view); });
}

QueryResult query_get_app_insights(Engine& engine, const Json& params) {
    const auto project = VQ_TRY(read_param<std::string>(params, "projectId"));
    const auto days = VQ_TRY(read_opt_param<std::uint32_t>(params, "days"));
    const auto view = VQ_TRY(build_app_insights_view(engine, project, days));
    return query_written([&](FieldSink& sink) { write_app_insights_view(sink, view); });
}

struct QueryMethod {
    std::string_view name;
    QueryBody body;
};

constexpr QueryMethod kQueryMethods[] = {
    {"app_facts", query_app_facts},
    {"ai_status", query_ai_status},
    {"get_pricing", query_get_pricing},
    {"get_ads_bids", query_get_ads_bids},
    {"list_markets", query_list_markets},
    {"search_store", query_search_store},
    {"console_apps", query_console_apps},
    {"next_version", query_next_version},
    {"get_apple_ads", query_get_apple_ads},
    {"update_status", query_update_status},
    {"import_preview", query_import_preview},
    {"publish_preview", query_publish_preview},
    {"popular_searches", query_popular_searches},
    {"get_product_pages", query_get_product_pages},
    {"popularity_status", query_popularity_status},
    {"screenshots_import", query_screenshots_import},
    {"get_search_terms", query_get_search_terms},
    {"volume_calibration", query_volume_calibration},
    {"get_change_impact", query_get_change_impact},
    {"get_actions", query_get_actions},
    {"get_dashboard", query_get_dashboard},
    {"get_app_insights", query_get_app_insights},
};

// The number of queued and running jobs, or none when the read fails.
std::optional<std::size_t> count_active_jobs(Engine& engine) {
    try {
        auto rows = with_db(engine, [](storage::Connection& conn) {
            return storage::list_active_jobs(conn);
        });
        if (!rows) return std::nullopt;
        return rows->size();
    } catch (...) {
        return std::nullopt;
    }
}

Json wait_result(const WaitOutcome& outcome) {
    Json out = Json::object();
    out["idle"] = outcome.idle;
    out["jobs"] = query_written([&](FieldSink& sink) { write_jobs(sink, outcome.jobs); });
    return out;
}

}  // namespace

std::chrono::milliseconds wait_limit(const Json& params) {
    const Json& value = query_member(params, "timeoutMs");
    std::int64_t ms = kWaitDefaultMs;
    if (value.is_number_unsigned()) {
        ms = static_cast<std::int64_t>(
            std::min<std::uint64_t>(value.get<std::uint64_t>(), kWaitMaxMs));
    } else if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        ms = std::min<std::int64_t>(value.get<std::int64_t>(), kWaitMaxMs);
    }
    return std::chrono::milliseconds(ms);
}

ApiResult<WaitOutcome> wait_for_idle(Engine& engine, std::chrono::milliseconds limit) {
    Clock& clock = engine.clock();
    const auto deadline = clock.monotonic() + limit;
    WaitOutcome outcome;
    for (;;) {
        const auto active = count_active_jobs(engine);
        if (!active) break;
        if (*active == 0 && engine.running_jobs.load() == 0) {
            outcome.idle = true;
            break;
        }
        if (clock.monotonic() >= deadline) break;
        engine.job_wake.notify();
        clock.sleep_for(kWaitPoll, engine.shutdown_token());
        if (engine.shutdown_token().stop_requested()) break;
    }
    outcome.jobs = VQ_TRY(snapshot_jobs(engine));
    return outcome;
}

ApiResult<Json> run_protocol_method(Engine& engine, std::string_view method, const Json& params) {
    if (method == "wait") {
        return wait_result(VQ_TRY(wait_for_idle(engine, wait_limit(params))));
    }
    if (method == "dispatch") {
        VQ_TRY(ipc_dispatch(engine, params));
        return Json(nullptr);
    }
    if (method.find('.') != std::string_view::npos) {
        VQ_TRY(ipc_action_method(engine, method, params));
        return Json(nullptr);
    }
    return unexpected(
        api_error(codes::not_found, "unknown method \"" + std::string(method) + "\""));
}

ApiResult<Json> run_query(Engine& engine, std::string_view method, const Json& params) {
    for (const auto& entry : kQueryMethods) {
        if (entry.name == method) return entry.body(engine, params);
    }
    return run_protocol_method(engine, method, params);
}

}  // namespace vorlaquin::engine
