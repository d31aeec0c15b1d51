#include "vorlaquin/ai/http_errors.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/ai/usage.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
}

std::string openrouter_message(std::string_view body) {
    auto parsed = parse_json(body);
    if (parsed && parsed->is_object()) {
        if (auto error = parsed->find("error"); error != parsed->end()) {
            if (error->is_object()) {
                if (auto message = json_string(*error, "message")) return *message;
            } else if (error->is_string()) {
                return error->get<std::string>();
            }
        }
        if (auto message = json_string(*parsed, "message")) return *message;
    }
    return std::string(body);
}

}  // namespace

AiError anthropic_http_error(std::uint16_t status, std::string_view body) {
    std::string type;
    std::string message(body);
    if (auto parsed = parse_json(body); parsed && parsed->is_object()) {
        if (auto error = parsed->find("error"); error != parsed->end() && error->is_object()) {
            type = json_string(*error, "type").value_or("");
            if (auto m = json_string(*error, "message")) message = *m;
        }
    }
    AiErrorKind kind = AiErrorKind::provider_error;
    if (status == 401 || status == 403 || type == "authentication_error" ||
        type == "permission_error") {
        kind = AiErrorKind::not_signed_in;
    } else if (status == 402 || status == 429 || type == "billing_error" ||
               type == "rate_limit_error" || contains(unicode_lower(message), "credit balance")) {
        kind = AiErrorKind::out_of_usage;
    }
    const std::string detail = "HTTP " + std::to_string(status) + " " + type + ": " + message;
    return AiError{redact(detail, kDetailChars), false, kind, AiProviderId::anthropic_api};
}

netkit::RequestSpec openrouter_get(const OpenRouterConfig& config, std::string_view path) {
    std::string_view base = config.base_url;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    netkit::RequestSpec spec(std::string(base) + std::string(path));
    spec.method = netkit::HttpMethod::Get;
    spec.headers.emplace_back("HTTP-Referer", std::string(kProductSite));
    spec.headers.emplace_back("X-Title", "Vorlaquin");
    return spec;
}

std::string join_content_text(const std::vector<nlohmann::json>& parts) {
    std::string out;
    for (const nlohmann::json& part : parts) {
        if (!part.is_object()) continue;
        if (auto text = json_string(part, "text")) out += *text;
    }
    return out;
}

AiError openrouter_http_error(const OpenRouterConfig& config, std::uint16_t status,
                              std::string_view body, UtcTime now) {
    std::string message = openrouter_message(body);
    if (config.api_key && !config.api_key->empty()) {
        replace_all(message, *config.api_key, "[redacted]");
    }
    const std::string lower = unicode_lower(message);
    AiErrorKind kind = AiErrorKind::provider_error;
    const bool about_credentials =
        contains(lower, "key") || contains(lower, "auth") || contains(lower, "credential");
    if (status == 401 || (status == 403 && about_credentials)) {
        kind = AiErrorKind::not_signed_in;
    } else if (status == 402 || status == 429) {
        kind = AiErrorKind::out_of_usage;
    } else if (status == 404) {
        kind = AiErrorKind::model_unavailable;
    } else if (status == 408) {
        kind = AiErrorKind::timeout;
    } else if (contains(lower, "insufficient credits")) {
        kind = AiErrorKind::out_of_usage;
    }
    std::string suffix;
    if (status == 429 && !contains(lower, "per-day") && !contains(lower, "per day") &&
        !parse_reset_time(message, now)) {
        suffix = " (retry after 60 seconds)";
    }
    const std::string detail = "HTTP " + std::to_string(status) + ": " + message + suffix;
    return AiError{redact(detail, kDetailChars), false, kind, AiProviderId::openrouter};
}

}  // namespace vorlaquin::ai
