#include "vorlaquin/ai/ollama.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/http_transport.hpp"
#include "vorlaquin/ai/models.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/signing.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::chrono::seconds kOllamaGetLimit{10};

AiError ollama_error(AiErrorKind kind, std::string_view detail) {
    return AiError{redact(detail, kDetailChars), false, kind, AiProviderId::ollama};
}

std::optional<std::uint64_t> ollama_count(const nlohmann::json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
    return std::nullopt;
}

}  // namespace

std::string status_with_reason(std::uint16_t status) {
    static const std::pair<std::uint16_t, const char*> kPhrases[] = {
        {400, "Bad Request"},       {401, "Unauthorized"},         {403, "Forbidden"},
        {404, "Not Found"},         {405, "Method Not Allowed"},   {408, "Request Timeout"},
        {409, "Conflict"},          {413, "Payload Too Large"},    {422, "Unprocessable Entity"},
        {429, "Too Many Requests"}, {500, "Internal Server Error"}, {501, "Not Implemented"},
        {502, "Bad Gateway"},       {503, "Service Unavailable"},  {504, "Gateway Timeout"},
        {200, "OK"},                {201, "Created"},              {204, "No Content"},
        {301, "Moved Permanently"}, {302, "Found"},                {304, "Not Modified"},
        {307, "Temporary Redirect"}, {308, "Permanent Redirect"},  {402, "Payment Required"},
        {406, "Not Acceptable"},    {410, "Gone"},                 {415, "Unsupported Media Type"},
    };
    for (const auto& [code, phrase] : kPhrases) {
        if (code == status) return std::to_string(status) + " " + phrase;
    }
    return std::to_string(status) + " <unknown status code>";
}

OllamaProvider::OllamaProvider(OllamaConfig config, DiscoveryContext context,
                               netkit::HttpClient client)
    : config_(std::move(config)), context_(std::move(context)), client_(std::move(client)) {
    if (config_.base_url.empty()) config_.base_url = std::string(kOllamaBaseUrl);
}

std::string OllamaProvider::url(std::string_view path) const {
    std::string_view base = config_.base_url;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return std::string(base) + std::string(path);
}

Result<nlohmann::json, AiError> OllamaProvider::get_json(std::string_view path,
                                                         std::stop_token cancel) const {
    auto response = VQ_TRY(send_provider_request(client_, netkit::RequestSpec(url(path)),
                                                 kOllamaGetLimit, std::move(cancel),
                                                 AiProviderId::ollama));
    if (response.status < 200 || response.status > 299) {
        return unexpected(ollama_error(
            AiErrorKind::provider_error,
            "HTTP " + status_with_reason(response.status) + ": " + response.body));
    }
    auto parsed = parse_json(response.body);
    if (!parsed) {
        return unexpected(ollama_error(AiErrorKind::provider_error, "bad JSON: " + parsed.error()));
    }
    return std::move(*parsed);
}

Result<std::string, AiError> OllamaProvider::server_version(std::stop_token cancel) const {
    auto body = VQ_TRY(get_json("/api/version", std::move(cancel)));
    if (body.is_object()) {
        if (auto version = json_string(body, "version")) return *version;
    }
    return std::string("unknown");
}

Result<CliAccountStatus, AiError> OllamaProvider::account_status(std::stop_token cancel) const {
    auto version = VQ_TRY(server_version(std::move(cancel)));
    CliAccountStatus status;
    status.signed_in = true;
    status.label = "local server " + version;
    return status;
}

std::vector<AiInstallation> OllamaProvider::find_installation() const {
    std::optional<std::string> version;
    if (auto probed = server_version(std::stop_source().get_token())) version = *probed;
    std::vector<AiInstallation> found = find_installations(AiProviderId::ollama, context_);
    for (auto& installation : found) installation.version = version;
    return found;
}

Result<std::vector<ModelEntry>, AiError> OllamaProvider::list_models(std::stop_token cancel) const {
    auto body = VQ_TRY(get_json("/api/tags", std::move(cancel)));
    std::vector<ModelEntry> out;
    if (!body.is_object()) return out;
    auto models = body.find("models");
    if (models == body.end() || !models->is_array()) return out;
    for (const auto& element : *models) {
        if (!element.is_object()) continue;
        auto name = json_string(element, "name");
        if (!name) name = json_string(element, "model");
        if (name) out.push_back(ollama_model_entry(*name));
    }
    return out;
}

std::vector<std::string> OllamaProvider::efforts(const std::optional<std::string>&) const {
    return {"low", "medium", "high"};
}

ProviderStatus OllamaProvider::status(std::stop_token cancel) const {
    ProviderStatus out;
    out.provider = AiProviderId::ollama;
    out.installations = find_installation();
    if (!out.installations.empty()) out.in_use = out.installations.front();
    auto account = account_status(std::move(cancel));
    if (account) {
        out.account = std::move(*account);
    } else {
        out.failure = ai_failure(account.error());
    }
    out.ready = !out.failure;
    return out;
}

Result<AiAnswer, AiError> OllamaProvider::run(const AiRequest& request,
                                              std::stop_token cancel) const {
    std::string model;
    if (request.model && !request.model->empty()) {
        model = *request.model;
    } else if (!request.model && config_.model && !config_.model->empty()) {
        model = *config_.model;
    } else {
        auto models = VQ_TRY(list_models(cancel));
        if (models.empty()) {
            return unexpected(ollama_error(AiErrorKind::provider_error,
                                           "no models downloaded yet; run `ollama pull " +
                                               std::string(kOllamaSuggestedModel) + "`"));
        }
        model = models.front().id;
    }
    nlohmann::json user = {{"role", "user"}, {"content", request.prompt}};
    if (!request.images.empty()) {
        nlohmann::json images = nlohmann::json::array();
        for (const auto& image : request.images) images.push_back(netkit::base64_encode(image.data));
        user["images"] = std::move(images);
    }
    nlohmann::json body = {
        {"model", model},
        {"stream", false},
        {"format", *request.schema},
        {"messages",
         nlohmann::json::array({{{"role", "system"}, {"content", request.system}}, std::move(user)})}};
    if (const auto& effort = request.effort ? request.effort : config_.effort) {
        body["think"] = *effort;
    }
    netkit::RequestSpec spec(url("/api/chat"));
    spec.method = netkit::HttpMethod::Post;
    spec.headers.emplace_back("Content-Type", "application/json");
    spec.body = body.dump();
    auto response = VQ_TRY(send_provider_request(client_, spec, request.timeout, std::move(cancel),
                                                 AiProviderId::ollama));
    if (response.status < 200 || response.status > 299) {
        if (unicode_lower(response.body).find("not found") != std::string::npos) {
            return unexpected(ollama_error(AiErrorKind::provider_error,
                                           "model `" + model + "` is not downloaded; run `ollama pull " +
                                               model + "` (" + response.body + ")"));
        }
        return unexpected(ollama_error(
            AiErrorKind::provider_error,
            "HTTP " + status_with_reason(response.status) + ": " + response.body));
    }
    auto parsed = parse_json(response.body);
    if (!parsed) {
        return unexpected(
            ollama_error(AiErrorKind::invalid_output, "bad JSON envelope: " + parsed.error()));
    }
    AiAnswer answer;
    answer.model = model;
    if (!parsed->is_object()) return answer;
    if (auto error = json_string(*parsed, "error")) {
        return unexpected(ollama_error(AiErrorKind::provider_error, *error));
    }
    if (auto message = parsed->find("message"); message != parsed->end() && message->is_object()) {
        answer.text = json_string(*message, "content").value_or("");
    }
    answer.input_tokens = ollama_count(*parsed, "prompt_eval_count");
    answer.output_tokens = ollama_count(*parsed, "eval_count");
    return answer;
}

}  // namespace vorlaquin::ai
