#include "query_commands.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/blocking.hpp"
#include "vorlaquin/engine/queries/store_search.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/overview.hpp"
#include "vorlaquin/engine/views/snapshot.hpp"
#include "vorlaquin/engine/views/term.hpp"
#include "vorlaquin/engine/views/writers.hpp"

namespace vorlaquin::desktop {
namespace {

// Answers with what `write` puts into a text sink, or with the writer's failure as a JSON string.
template <class Write>
void answer_written(const UiReply& reply, Write&& write) {
    engine::JsonTextSink sink;
    write(static_cast<engine::FieldSink&>(sink));
    if (sink.error()) return reply.fail_text(*sink.error());
    reply.ok(sink.take());
}

// Runs `view` on the blocking pool and answers with what `write` makes of its value. The value is
// written after the view has returned, outside the database lock.
template <class T, class View, class Write>
void answer_view(const UiBodyContext& context, const UiReply& reply, View view, Write write) {
    engine::run_blocking(
        context.runtime, context.state->backend()->engine, std::move(view),
        [reply, write](engine::ApiResult<T> outcome) {
            if (!outcome) return reply.fail(std::move(outcome).error());
            answer_written(reply, [&](engine::FieldSink& sink) { write(sink, *outcome); });
        });
}

Store store_of(const nlohmann::json& args) {
    return args.at("store").get<std::string>() == "google" ? Store::google : Store::apple;
}

}  // namespace

void list_markets_body(const UiBodyContext&, const nlohmann::json& args, UiReply reply) {
    const Store store = store_of(args);
    answer_written(reply, [store](engine::FieldSink& sink) { engine::write_market_list(sink, store); });
}

void search_store_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply) {
    const Store store = store_of(args);
    std::string term = args.at("term").get<std::string>();
    std::string country = args.at("country").get<std::string>();
    std::optional<std::uint32_t> limit;
    if (auto it = args.find("limit"); it != args.end()) limit = it->get<std::uint32_t>();
    engine::run_blocking(
        context.runtime, context.state->backend()->engine,
        [store, term = std::move(term), country = std::move(country),
         limit](engine::Engine& engine) -> engine::ApiResult<std::vector<AppSummary>> {
            return engine::search_store(engine, store, term, country, limit);
        },
        [reply](engine::ApiResult<std::vector<AppSummary>> found) {
            if (!found) return reply.fail(std::move(found).error());
            answer_written(reply, [&](engine::FieldSink& sink) {
                engine::write_app_summaries(sink, *found);
            });
        });
}

void get_snapshot_body(const UiBodyContext& context, const nlohmann::json&, UiReply reply) {
    answer_view<engine::Snapshot>(
        context, reply,
        [](engine::Engine& engine) -> engine::ApiResult<engine::Snapshot> {
            return engine::snapshot_view(engine);
        },
        [](engine::FieldSink& sink, const engine::Snapshot& snapshot) {
            engine::write_snapshot(sink, snapshot);
        });
}

void get_board_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply) {
    answer_view<engine::Board>(
        context, reply,
        [id = args.at("projectId").get<std::string>()](
            engine::Engine& engine) -> engine::ApiResult<engine::Board> {
            return engine::board_view(engine, id);
        },
        [](engine::FieldSink& sink, const engine::Board& board) {
            engine::write_board(sink, board);
        });
}

void get_term_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply) {
    answer_view<engine::TermDetail>(
        context, reply,
        [project = args.at("projectId").get<std::string>(),
         keyword = args.at("keywordId").get<std::string>(),
         market = args.at("market").get<std::string>()](
            engine::Engine& engine) -> engine::ApiResult<engine::TermDetail> {
            return engine::term_view(engine, project, keyword, market);
        },
        [](engine::FieldSink& sink, const engine::TermDetail& detail) {
            engine::write_term_detail(sink, detail);
        });
}

void get_dashboard_body(const UiBodyContext& context, const nlohmann::json&, UiReply reply) {
    answer_view<engine::DashboardView>(
        context, reply,
        [](engine::Engine& engine) -> engine::ApiResult<engine::DashboardView> {
            return engine::build_dashboard_view(engine);
        },
        [](engine::FieldSink& sink, const engine::DashboardView& view) {
            engine::write_dashboard_view(sink, view);
        });
}

void get_app_insights_body(const UiBodyContext& context, const nlohmann::json& args,
                           UiReply reply) {
    std::optional<std::uint32_t> days;
    if (auto it = args.find("days"); it != args.end() && !it->is_null()) {
        days = it->get<std::uint32_t>();
    }
    answer_view<engine::AppInsightsView>(
        context, reply,
        [id = args.at("projectId").get<std::string>(),
         days](engine::Engine& engine) -> engine::ApiResult<engine::AppInsightsView> {
            return engine::build_app_insights_view(engine, id, days);
        },
        [](engine::FieldSink& sink, const engine::AppInsightsView& view) {
            engine::write_app_insights_view(sink, view);
        });
}

}  // namespace vorlaquin::desktop
