#include "vorlaquin/ai/anthropic_api.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/http_errors.hpp"
#include "vorlaquin/ai/http_transport.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::chrono::seconds kAnthropicListLimit{20};

AiError anthropic_error(AiErrorKind kind, std::string_view detail) {
    return AiError{redact(detail, kDetailChars), false, kind, AiProviderId::anthropic_api};
}

std::optional<std::uint64_t> anthropic_count(const nlohmann::json& usage, const char* key) {
    auto it = usage.find(key);
    if (it == usage.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
    return std::nullopt;
}

}  // namespace

AnthropicApiProvider::AnthropicApiProvider(AnthropicApiConfig config, netkit::HttpClient client)
    : config_(std::move(config)), client_(std::move(client)) {
    if (config_.base_url.empty()) config_.base_url = std::string(kAnthropicBaseUrl);
}

Result<netkit::RequestSpec, AiError> AnthropicApiProvider::authorized(std::string_view path) const {
    if (!config_.api_key || trim_unicode(*config_.api_key).empty()) {
        return unexpected(anthropic_error(AiErrorKind::not_installed, "no API key configured"));
    }
    std::string_view base = config_.base_url;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    netkit::RequestSpec spec(std::string(base) + std::string(path));
    spec.headers.emplace_back("x-api-key", *config_.api_key);
    spec.headers.emplace_back("anthropic-version", std::string(kAnthropicVersion));
    return spec;
}

std::vector<std::string> AnthropicApiProvider::efforts(const std::optional<std::string>&) const {
    return {"low", "medium", "high", "xhigh", "max"};
}

Result<CliAccountStatus, AiError> AnthropicApiProvider::account_status(
    std::stop_token cancel) const {
    CliAccountStatus status;
    if (!config_.api_key || trim_unicode(*config_.api_key).empty()) {
        status.detail = "Add an Anthropic API key in Settings.";
        return status;
    }
    auto models = list_models(std::move(cancel));
    if (models) {
        status.signed_in = true;
        return status;
    }
    if (models.error().kind != AiErrorKind::not_signed_in) return unexpected(models.error());
    status.detail = models.error().detail;
    return status;
}

Result<std::vector<ModelEntry>, AiError> AnthropicApiProvider::list_models(
    std::stop_token cancel) const {
    auto spec = VQ_TRY(authorized("/v1/models?limit=100"));
    auto response = VQ_TRY(send_provider_request(client_, spec, kAnthropicListLimit,
                                                 std::move(cancel), AiProviderId::anthropic_api));
    if (response.status < 200 || response.status > 299) {
        return unexpected(anthropic_http_error(response.status, response.body));
    }
    std::vector<ModelEntry> out;
    auto parsed = parse_json(response.body);
    if (!parsed || !parsed->is_object()) return out;
    auto data = parsed->find("data");
    if (data == parsed->end() || !data->is_array()) return out;
    for (const auto& element : *data) {
        if (!element.is_object()) continue;
        auto id = json_string(element, "id");
        if (!id) continue;
        auto label = json_string(element, "display_name");
        out.push_back(ModelEntry{*id, label.value_or(*id), efforts(std::nullopt)});
    }
    return out;
}

Result<AiAnswer, AiError> AnthropicApiProvider::run(const AiRequest& request,
                                                    std::stop_token cancel) const {
    auto spec = VQ_TRY(authorized("/v1/messages"));
    nlohmann::json output_config = {{"format", {{"type", "json_schema"}, {"schema", *request.schema}}}};
    if (const auto& effort = request.effort ? request.effort : config_.effort) {
        output_config["effort"] = *effort;
    }
    const nlohmann::json body = {
        {"model", request.model.value_or(config_.model.value_or(std::string(kAnthropicDefaultModel)))},
        {"max_tokens", kAnthropicOutputCap},
        {"system", request.system},
        {"messages", nlohmann::json::array({{{"role", "user"}, {"content", message_content(request)}}})},
        {"output_config", std::move(output_config)}};
    spec.method = netkit::HttpMethod::Post;
    spec.headers.emplace_back("Content-Type", "application/json");
    spec.body = body.dump();
    auto response = VQ_TRY(send_provider_request(client_, spec, request.timeout, std::move(cancel),
                                                 AiProviderId::anthropic_api));
    if (response.status < 200 || response.status > 299) {
        return unexpected(anthropic_http_error(response.status, response.body));
    }
    auto parsed = parse_json(response.body);
    if (!parsed) {
        return unexpected(
            anthropic_error(AiErrorKind::invalid_output, "bad envelope: " + parsed.error()));
    }
    const nlohmann::json envelope = parsed->is_object() ? std::move(*parsed) : nlohmann::json::object();
    const auto stop = json_string(envelope, "stop_reason");
    if (stop == "max_tokens") {
        return unexpected(
            anthropic_error(AiErrorKind::invalid_output, "the answer was cut off (max_tokens)"));
    }
    if (stop == "refusal") {
        return unexpected(
            anthropic_error(AiErrorKind::provider_error, "the model declined this request"));
    }
    AiAnswer answer;
    if (auto content = envelope.find("content"); content != envelope.end() && content->is_array()) {
        for (const auto& block : *content) {
            if (block.is_object() && json_string(block, "type") == "text") {
                answer.text += json_string(block, "text").value_or("");
            }
        }
    }
    if (auto json = parse_json(answer.text); json && json->is_object()) {
        answer.json = std::make_shared<const nlohmann::json>(std::move(*json));
    }
    if (auto usage = envelope.find("usage"); usage != envelope.end() && usage->is_object()) {
        for (const char* key :
             {"input_tokens", "cache_creation_input_tokens", "cache_read_input_tokens"}) {
            if (auto count = anthropic_count(*usage, key)) {
                const std::uint64_t sum = answer.input_tokens.value_or(0);
                answer.input_tokens = *count > std::numeric_limits<std::uint64_t>::max() - sum
                                          ? std::numeric_limits<std::uint64_t>::max()
                                          : sum + *count;
            }
        }
        answer.output_tokens = anthropic_count(*usage, "output_tokens");
    }
    answer.model = json_string(envelope, "model");
    return answer;
}

}  // namespace vorlaquin::ai
