// The addresses of the AI back ends reached over HTTP, as shipped. The engine configuration
// carries them (tests point them at local servers); the provider objects fall back to them.
#pragma once

#include <string_view>

namespace vorlaquin::ai {

inline constexpr std::string_view kOllamaBaseUrl = "http://127.0.0.1:11434";
inline constexpr std::string_view kAnthropicBaseUrl = "https://api.anthropic.com";
inline constexpr std::string_view kOpenRouterBaseUrl = "https://openrouter.ai/api/v1";

}  // namespace vorlaquin::ai
