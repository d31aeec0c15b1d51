#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/http_errors.hpp"

namespace vorlaquin::ai {
namespace {

using K = AiErrorKind;

const OpenRouterConfig kConfig{"https://openrouter.test/api/v1//", "sk-or-v1-secretkey"};
const UtcTime kNow{std::chrono::milliseconds{1'772'924'400'000}};

TEST(OpenRouter, HttpErrorsByStatus) {
    struct Case {
        std::uint16_t status;
        const char* body;
        K kind;
        const char* detail;
    };
    const Case cases[] = {
        {401, R"({"error":{"message":"No auth credentials found"}})", K::not_signed_in,
         "HTTP 401: No auth credentials found"},
        {402, R"({"error":"whatever"})", K::out_of_usage, "HTTP 402: whatever"},
        {403, R"({"error":{"message":"Key limit exceeded"}})", K::not_signed_in,
         "HTTP 403: Key limit exceeded"},
        {403, R"({"message":"Insufficient credits on this account"})", K::out_of_usage,
         "HTTP 403: Insufficient credits on this account"},
        {404, R"({"error":{"message":"No endpoints found"}})", K::model_unavailable,
         "HTTP 404: No endpoints found"},
        {408, "timeout", K::timeout, "HTTP 408: timeout"},
        {429, R"({"error":{"message":"Rate limited"}})", K::out_of_usage,
         "HTTP 429: Rate limited (retry after 60 seconds)"},
        {429, R"({"error":{"message":"free-models-per-day limit"}})", K::out_of_usage,
         "HTTP 429: free-models-per-day limit"},
        {429, R"({"error":{"message":"try again in 20 seconds"}})", K::out_of_usage,
         "HTTP 429: try again in 20 seconds"},
        {500, R"({"error":{"code":1},"message":"INSUFFICIENT Credits"})", K::out_of_usage,
         "HTTP 500: INSUFFICIENT Credits"},
        {500, "<html>oops</html>", K::provider_error, "HTTP 500: <html>oops</html>"},
        {500, R"({"error":"bad key sk-or-v1-secretkey"})", K::provider_error,
         "HTTP 500: bad key [redacted]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openrouter_http_error(kConfig, c.status, c.body, kNow),
                  (AiError{c.detail, false, c.kind, AiProviderId::openrouter}))
            << c.status << " " << c.body;
    }
    const std::string page(2000, 'x');
    EXPECT_EQ(openrouter_http_error(kConfig, 502, page, kNow).detail,
              "HTTP 502: " + std::string(790, 'x') + "\u2026");
}

TEST(OpenRouter, GetRequestsAndContentParts) {
    const auto spec = openrouter_get(kConfig, "/models");
    EXPECT_EQ(spec.url, "https://openrouter.test/api/v1/models");
    EXPECT_EQ(spec.method, netkit::HttpMethod::Get);
    EXPECT_EQ(spec.headers, (netkit::HeaderList{{"HTTP-Referer", std::string(kProductSite)},
                                                {"X-Title", "Vorlaquin"}}));
    using J = nlohmann::json;
    EXPECT_EQ(join_content_text({J{{"text", "a"}}, J("b"), J{{"text", 1}}, J{{"text", "c"}}}),
              "ac");
    EXPECT_EQ(join_content_text({}), "");
}

TEST(AnthropicApi, HttpErrors) {
    struct Case {
        std::uint16_t status;
        std::string body;
        K kind;
        std::string detail;
    };
    const Case cases[] = {
        {401, "{}", K::not_signed_in, "HTTP 401 : {}"},
        {400,
         R"({"error":{"type":"invalid_request_error","message":"Your Credit Balance is too low"}})",
         K::out_of_usage, "HTTP 400 invalid_request_error: Your Credit Balance is too low"},
        {400, R"({"error":{"type":"permission_error","message":"no"}})", K::not_signed_in,
         "HTTP 400 permission_error: no"},
        {529, "Overloaded", K::provider_error, "HTTP 529 : Overloaded"},
        {500, R"({"error":{"type":"api_error","message":"key sk-ant-api03-abcdefgh"}})",
         K::provider_error, "HTTP 500 api_error: key [redacted]"},
        {429, R"({"error":{"type":"rate_limit_error"}})", K::out_of_usage,
         R"(HTTP 429 rate_limit_error: {"error":{"type":"rate_limit_error"}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(anthropic_http_error(c.status, c.body),
                  (AiError{c.detail, false, c.kind, AiProviderId::anthropic_api}))
            << c.body;
    }
}

}  // namespace
}  // namespace vorlaquin::ai
