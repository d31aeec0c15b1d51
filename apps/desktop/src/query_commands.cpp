#include "query_commands.hpp"

#include <nlohmann/json.hpp>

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

}  // namespace

void list_markets_body(const UiBodyContext&, const nlohmann::json& args, UiReply reply) {
    const Store store = args.at("store").get<std::string>() == "google" ? Store::google : Store::apple;
    answer_written(reply, [store](engine::FieldSink& sink) { engine::write_market_list(sink, store); });
}

}  // namespace vorlaquin::desktop
