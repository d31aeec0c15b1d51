#include "query_commands.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/blocking.hpp"
#include "vorlaquin/engine/queries/store_search.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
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

}  // namespace vorlaquin::desktop
