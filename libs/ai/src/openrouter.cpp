#include "vorlaquin/ai/openrouter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/http_transport.hpp"
#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/signing.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::chrono::seconds kOpenRouterListLimit{20};
constexpr std::chrono::seconds kOpenRouterLookupLimit{8};
constexpr std::chrono::seconds kOpenRouterKeyLimit{20};
constexpr std::string_view kOpenRouterChatPath = "/api/v1/chat/completions";

struct OpenRouterCache {
    std::mutex mutex;
    std::map<std::string, std::pair<MonoTime, std::vector<OpenRouterModel>>> entries;
};

OpenRouterCache& openrouter_cache() {
    static OpenRouterCache cache;
    return cache;
}

std::string trimmed_base(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return std::string(base);
}

std::optional<double> openrouter_price(const nlohmann::json& pricing, const char* key) {
    if (!pricing.is_object()) return std::nullopt;
    auto it = pricing.find(key);
    if (it == pricing.end()) return std::nullopt;
    double value = 0;
    if (it->is_string()) {
        std::string_view text = trim_unicode(it->get_ref<const std::string&>());
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) {
            return std::nullopt;
        }
    } else if (it->is_number()) {
        value = it->get<double>();
    } else {
        return std::nullopt;
    }
    if (std::isnan(value) || std::isinf(value) || value < 0) return std::nullopt;
    return value * 1'000'000.0;
}

bool holds_string(const nlohmann::json& array, std::string_view wanted) {
    return std::any_of(array.begin(), array.end(), [&](const nlohmann::json& item) {
        return item.is_string() && item.get_ref<const std::string&>() == wanted;
    });
}

int openrouter_rank(const OpenRouterModel& model) {
    if (model.free) return model.id == kOpenRouterDefaultModel ? 0 : 1;
    return model.prompt_price && model.completion_price ? 2 : 3;
}

AiError openrouter_error(AiErrorKind kind, std::string_view detail) {
    return AiError{redact(detail, kDetailChars), false, kind, AiProviderId::openrouter};
}

std::uint16_t error_status(const nlohmann::json& error) {
    auto code = error.find("code");
    if (code != error.end() && code->is_number_integer()) {
        const auto value = code->get<std::int64_t>();
        if (value >= 0 && value < 65536) return static_cast<std::uint16_t>(value);
    }
    if (code != error.end() && code->is_number_unsigned()) {
        const auto value = code->get<std::uint64_t>();
        if (value < 65536) return static_cast<std::uint16_t>(value);
    }
    return 500;
}

std::optional<std::uint64_t> token_count(const nlohmann::json& usage, const char* key) {
    if (!usage.is_object()) return std::nullopt;
    auto it = usage.find(key);
    if (it == usage.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
    return std::nullopt;
}

}  // namespace

std::optional<OpenRouterModel> parse_openrouter_model(const nlohmann::json& element) {
    if (!element.is_object()) return std::nullopt;
    auto id = element.find("id");
    if (id == element.end() || !id->is_string()) return std::nullopt;
    OpenRouterModel model;
    model.id = std::string(trim_unicode(id->get_ref<const std::string&>()));
    if (model.id.empty()) return std::nullopt;
    if (auto arch = element.find("architecture"); arch != element.end() && arch->is_object()) {
        if (auto out = arch->find("output_modalities"); out != arch->end() && out->is_array()) {
            if (!holds_string(*out, "text")) return std::nullopt;
        }
    }
    if (auto endpoints = element.find("endpoints");
        endpoints != element.end() && endpoints->is_array()) {
        if (!holds_string(*endpoints, kOpenRouterChatPath)) return std::nullopt;
    }
    if (auto pricing = element.find("pricing"); pricing != element.end()) {
        model.prompt_price = openrouter_price(*pricing, "prompt");
        model.completion_price = openrouter_price(*pricing, "completion");
    }
    model.free = model.id == kOpenRouterDefaultModel || model.id.ends_with(":free") ||
                 (model.prompt_price && model.completion_price && *model.prompt_price == 0 &&
                  *model.completion_price == 0);
    std::string name;
    if (auto given = json_string(element, "name")) name = std::string(trim_unicode(*given));
    if (name.empty()) name = model.id;
    while (name.ends_with(" (free)")) name.resize(name.size() - 7);
    model.name = std::move(name);
    if (auto params = element.find("supported_parameters");
        params != element.end() && params->is_array()) {
        model.structured_outputs = holds_string(*params, "structured_outputs");
        model.response_format = holds_string(*params, "response_format");
        model.reasoning =
            holds_string(*params, "reasoning") || holds_string(*params, "reasoning_effort");
    }
    return model;
}

void sort_openrouter_models(std::vector<OpenRouterModel>& models) {
    struct Keyed {
        int rank;
        double price;
        std::string lower;
    };
    std::vector<std::pair<Keyed, OpenRouterModel>> keyed;
    keyed.reserve(models.size());
    for (auto& model : models) {
        const int rank = openrouter_rank(model);
        const double price = rank == 2 ? *model.prompt_price + *model.completion_price : 0.0;
        keyed.push_back({Keyed{rank, price, unicode_lower(model.name)}, std::move(model)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.rank != b.first.rank) return a.first.rank < b.first.rank;
        if (a.first.price != b.first.price) return a.first.price < b.first.price;
        return a.first.lower < b.first.lower;
    });
    models.clear();
    for (auto& [key, model] : keyed) models.push_back(std::move(model));
}

ModelEntry openrouter_model_entry(const OpenRouterModel& model) {
    std::string price;
    if (model.free) {
        price = "Free";
    } else if (model.prompt_price && model.completion_price) {
        price = "$" + price_text(*model.prompt_price) + " / $" +
                price_text(*model.completion_price) + " per 1M tokens";
    } else {
        price = "Variable price";
    }
    ModelEntry entry{model.id, model.name + " \u00b7 " + price, {}};
    if (model.reasoning) entry.efforts = {"low", "medium", "high"};
    return entry;
}

std::optional<std::vector<OpenRouterModel>> cached_models_fresh(const std::string& key,
                                                                MonoTime now) {
    auto& cache = openrouter_cache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.entries.find(key);
    if (it == cache.entries.end() || now - it->second.first >= kOpenRouterCatalogueFresh) {
        return std::nullopt;
    }
    return it->second.second;
}

std::optional<std::vector<OpenRouterModel>> cached_models_any(const std::string& key) {
    auto& cache = openrouter_cache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.entries.find(key);
    if (it == cache.entries.end()) return std::nullopt;
    return it->second.second;
}

void store_cached_models(const std::string& key, const std::vector<OpenRouterModel>& models,
                         MonoTime now) {
    if (models.empty()) return;
    auto& cache = openrouter_cache();
    std::lock_guard lock(cache.mutex);
    cache.entries[key] = {now, models};
}

OpenRouterProvider::OpenRouterProvider(OpenRouterConfig config, std::optional<std::string> model,
                                       std::optional<std::string> effort,
                                       netkit::HttpClient client)
    : config_(std::move(config)),
      model_(std::move(model)),
      effort_(std::move(effort)),
      client_(std::move(client)) {
    if (config_.base_url.empty()) config_.base_url = std::string(kOpenRouterBaseUrl);
}

bool OpenRouterProvider::has_key() const {
    return config_.api_key && !trim_unicode(*config_.api_key).empty();
}

netkit::RequestSpec OpenRouterProvider::keyed(netkit::RequestSpec spec) const {
    spec.headers.emplace_back("Authorization", "Bearer " + *config_.api_key);
    return spec;
}

Result<std::vector<OpenRouterModel>, AiError> OpenRouterProvider::fetch_models(
    std::chrono::milliseconds limit, std::stop_token cancel, bool forced) const {
    const std::string key = trimmed_base(config_.base_url);
    if (!forced) {
        if (auto fresh = cached_models_fresh(key, client_.clock().monotonic())) return *fresh;
    }
    auto fallback = [&](AiError error) -> Result<std::vector<OpenRouterModel>, AiError> {
        if (auto old = cached_models_any(key)) return *old;
        return unexpected(std::move(error));
    };
    auto response = send_provider_request(client_, openrouter_get(config_, "/models"), limit,
                                          cancel, AiProviderId::openrouter);
    if (!response) return fallback(response.error());
    if (response->status < 200 || response->status > 299) {
        return fallback(
            openrouter_http_error(config_, response->status, response->body, client_.clock().now()));
    }
    std::vector<OpenRouterModel> models;
    auto parsed = parse_json(response->body);
    if (!parsed || !parsed->is_object()) return models;
    auto data = parsed->find("data");
    if (data == parsed->end() || !data->is_array()) return models;
    for (const auto& element : *data) {
        if (auto model = parse_openrouter_model(element)) models.push_back(std::move(*model));
    }
    sort_openrouter_models(models);
    store_cached_models(key, models, client_.clock().monotonic());
    return models;
}

Result<std::vector<ModelEntry>, AiError> OpenRouterProvider::list_models(
    std::stop_token cancel) const {
    auto models = VQ_TRY(fetch_models(kOpenRouterListLimit, std::move(cancel), false));
    std::vector<ModelEntry> out;
    out.reserve(models.size());
    for (const auto& model : models) out.push_back(openrouter_model_entry(model));
    return out;
}

std::vector<std::string> OpenRouterProvider::efforts(const std::optional<std::string>&) const {
    return {"low", "medium", "high"};
}

Result<CliAccountStatus, AiError> OpenRouterProvider::account_status(
    std::stop_token cancel) const {
    CliAccountStatus status;
    if (!has_key()) {
        status.detail = "Add an OpenRouter API key in Settings.";
        return status;
    }
    auto response = send_provider_request(client_, keyed(openrouter_get(config_, "/key")),
                                          kOpenRouterKeyLimit, std::move(cancel),
                                          AiProviderId::openrouter);
    if (!response) return unexpected(response.error());
    if (response->status < 200 || response->status > 299) {
        AiError error =
            openrouter_http_error(config_, response->status, response->body, client_.clock().now());
        if (error.kind != AiErrorKind::not_signed_in) return unexpected(std::move(error));
        status.detail = "OpenRouter did not accept this API key.";
        return status;
    }
    status.signed_in = true;
    auto parsed = parse_json(response->body);
    if (!parsed || !parsed->is_object()) return status;
    auto data = parsed->find("data");
    if (data == parsed->end() || !data->is_object()) return status;
    if (auto left = data->find("limit_remaining"); left != data->end() && left->is_number()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", left->get<double>());
        status.detail = "$" + std::string(buffer) + " left on this key's limit";
    } else if (auto free = data->find("is_free_tier");
               free != data->end() && free->is_boolean() && free->get<bool>()) {
        status.detail = "Free tier: free models only, with daily limits";
    }
    if (auto label = json_string(*data, "label"); label && !label->empty()) status.label = *label;
    return status;
}

Result<AiAnswer, AiError> OpenRouterProvider::run(const AiRequest& request,
                                                  std::stop_token cancel) const {
    if (!has_key()) {
        return unexpected(openrouter_error(AiErrorKind::not_installed, "no API key configured"));
    }
    const std::optional<std::string>& named = request.model ? request.model : model_;
    const std::string model = named && !trim_unicode(*named).empty()
                                  ? *named
                                  : std::string(kOpenRouterDefaultModel);

    std::optional<OpenRouterModel> entry;
    auto find_entry = [&](const std::vector<OpenRouterModel>& models) {
        for (const auto& m : models) {
            if (m.id == model) return std::optional<OpenRouterModel>(m);
        }
        return std::optional<OpenRouterModel>();
    };
    auto catalogue = fetch_models(kOpenRouterLookupLimit, cancel, false);
    if (catalogue) {
        entry = find_entry(*catalogue);
        if (!entry) {
            catalogue = fetch_models(kOpenRouterLookupLimit, cancel, true);
            if (catalogue) entry = find_entry(*catalogue);
        }
    }
    if (!catalogue) {
        log_event(LogLevel::debug, "ai::providers::openrouter", "OpenRouter model list unavailable",
                  {{"error", catalogue.error().detail}});
    }
    const bool structured = entry && entry->structured_outputs;

    std::string system = request.system;
    if (!structured) {
        system += "\n\nReply with one JSON object only, matching this JSON Schema:\n" +
                  request.schema->dump();
    }
    nlohmann::json user_content;
    if (request.images.empty()) {
        user_content = request.prompt;
    } else {
        user_content = nlohmann::json::array();
        for (const auto& image : request.images) {
            user_content.push_back(
                {{"type", "image_url"},
                 {"image_url",
                  {{"url", "data:" + image.media_type + ";base64," +
                               netkit::base64_encode(image.data)}}}});
        }
        user_content.push_back({{"type", "text"}, {"text", request.prompt}});
    }
    nlohmann::json body = {
        {"model", model},
        {"messages",
         nlohmann::json::array({{{"role", "system"}, {"content", system}},
                                {{"role", "user"}, {"content", std::move(user_content)}}})},
        {"max_tokens", kOpenRouterOutputCap},
        {"usage", {{"include", true}}}};
    if (structured) {
        body["response_format"] = {
            {"type", "json_schema"},
            {"json_schema", {{"name", "answer"}, {"strict", false}, {"schema", *request.schema}}}};
        body["provider"] = {{"require_parameters", true}};
    } else if (entry && entry->response_format) {
        body["response_format"] = {{"type", "json_object"}};
    }
    if (entry && entry->reasoning) {
        const std::optional<std::string>& effort = request.effort ? request.effort : effort_;
        if (effort) body["reasoning"] = {{"effort", *effort}};
    }

    netkit::RequestSpec spec = keyed(openrouter_get(config_, "/chat/completions"));
    spec.method = netkit::HttpMethod::Post;
    spec.headers.emplace_back("Content-Type", "application/json");
    spec.body = body.dump();
    auto response = send_provider_request(client_, spec, request.timeout, std::move(cancel),
                                          AiProviderId::openrouter);
    if (!response) return unexpected(response.error());
    const UtcTime now = client_.clock().now();
    if (response->status < 200 || response->status > 299) {
        return unexpected(openrouter_http_error(config_, response->status, response->body, now));
    }
    auto parsed = parse_json(response->body);
    if (!parsed) {
        return unexpected(
            openrouter_error(AiErrorKind::invalid_output, "bad envelope: " + parsed.error()));
    }
    const nlohmann::json& envelope = *parsed;
    if (!envelope.is_object()) {
        return unexpected(openrouter_error(AiErrorKind::empty_answer, "the reply had no choices"));
    }
    if (auto error = envelope.find("error"); error != envelope.end() && error->is_object()) {
        return unexpected(openrouter_http_error(config_, error_status(*error), response->body, now));
    }
    auto choices = envelope.find("choices");
    if (choices == envelope.end() || !choices->is_array() || choices->empty()) {
        return unexpected(openrouter_error(AiErrorKind::empty_answer, "the reply had no choices"));
    }
    const nlohmann::json& choice = choices->front();
    if (!choice.is_object()) {
        return unexpected(openrouter_error(AiErrorKind::empty_answer, "the reply had no choices"));
    }
    if (auto error = choice.find("error"); error != choice.end() && error->is_object()) {
        const nlohmann::json wrapped = {{"error", *error}};
        return unexpected(
            openrouter_http_error(config_, error_status(*error), wrapped.dump(), now));
    }
    const auto finish = json_string(choice, "finish_reason");
    if (finish == "content_filter") {
        return unexpected(
            openrouter_error(AiErrorKind::provider_error, "the model declined this request"));
    }
    if (finish == "length") {
        return unexpected(
            openrouter_error(AiErrorKind::invalid_output, "the answer was cut off (max_tokens)"));
    }
    AiAnswer answer;
    if (auto message = choice.find("message"); message != choice.end() && message->is_object()) {
        if (auto refusal = json_string(*message, "refusal");
            refusal && !trim_unicode(*refusal).empty()) {
            return unexpected(
                openrouter_error(AiErrorKind::provider_error, "the model declined this request"));
        }
        if (auto content = message->find("content"); content != message->end()) {
            if (content->is_string()) {
                answer.text = content->get<std::string>();
            } else if (content->is_array()) {
                answer.text = join_content_text(content->get<std::vector<nlohmann::json>>());
            }
        }
    }
    if (auto json = parse_json(answer.text); json && json->is_object()) {
        answer.json = std::make_shared<const nlohmann::json>(std::move(*json));
    }
    if (auto usage = envelope.find("usage"); usage != envelope.end()) {
        answer.input_tokens = token_count(*usage, "prompt_tokens");
        answer.output_tokens = token_count(*usage, "completion_tokens");
    }
    answer.model = json_string(envelope, "model");
    return answer;
}

}  // namespace vorlaquin::ai
