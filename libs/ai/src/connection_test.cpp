#include "vorlaquin/ai/connection_test.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

AiRequest connection_test_request() {
    const nlohmann::json schema{{"type", "object"},
                                {"properties", {{"answer", {{"type", "string"}}}}},
                                {"required", {"answer"}},
                                {"additionalProperties", false}};
    AiCallOptions options;
    options.timeout = kConnectionTestTimeLimit;
    return new_ai_request(options, "connection_test",
                          "You are a connectivity check. Reply with JSON only.",
                          "What is 2 + 3? Put just the number, as digits, in \"answer\".", schema);
}

ConnectionTest run_connection_test(const AiProvider& provider, std::stop_token cancel) {
    const auto start = std::chrono::steady_clock::now();
    auto value = ask_structured(provider, connection_test_request(), std::move(cancel));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ConnectionTest out;
    out.latency_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    if (!value) {
        AiError error = std::move(value).error();
        error.provider = provider.id();
        out.failure = ai_failure(error);
        return out;
    }
    if (const auto it = value->find("answer"); it != value->end() && it->is_string()) {
        out.answer = it->get<std::string>();
        out.ok = trim_unicode(*out.answer) == "5";
    }
    return out;
}

}  // namespace vorlaquin::ai
