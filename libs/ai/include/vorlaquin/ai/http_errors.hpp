// The HTTP rules of the two API-key providers: the failure mapping of the Anthropic API and of
// OpenRouter (an HTTP status and body become an `AiError` whose kind decides what the user is
// told), OpenRouter's GET requests with their `HTTP-Referer` and `X-Title` headers, and the text of
// a chat answer that arrived as a list of parts. Pure; details pass through `redact` (800).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::ai {

// 401/403 or an authentication/permission error type: `not_signed_in`; 402/429, a billing or
// rate-limit type, or a message about the credit balance: `out_of_usage`; else `provider_error`.
// Detail "HTTP {status} {type}: {message}".
AiError anthropic_http_error(std::uint16_t status, std::string_view body);

// The product's web site, sent as OpenRouter's `HTTP-Referer`.
inline constexpr std::string_view kProductSite = "https://vorlaquin.com";

struct OpenRouterConfig {
    std::string base_url;
    std::optional<std::string> api_key;
};

// An unsent GET of `path` (e.g. "/models") under the base URL, trailing slashes of the base
// removed. The caller adds the bearer authorization and sends it.
netkit::RequestSpec openrouter_get(const OpenRouterConfig& config, std::string_view path);

// The `text` members of the object parts, joined without separator.
std::string join_content_text(const std::vector<nlohmann::json>& parts);

// 401: `not_signed_in`; 402, 429: `out_of_usage`; 403: `not_signed_in` when the message speaks of
// a key, auth or credential; 404: `model_unavailable`; 408: `timeout`; otherwise `out_of_usage`
// for "insufficient credits", else `provider_error`. The configured key never shows in the detail
// "HTTP {status}: {message}", which a 429 without a readable reset time (and not per day) ends
// with " (retry after 60 seconds)".
AiError openrouter_http_error(const OpenRouterConfig& config, std::uint16_t status,
                              std::string_view body, UtcTime now);

}  // namespace vorlaquin::ai
