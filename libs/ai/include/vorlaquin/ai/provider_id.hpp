// The identities of the ten AI back ends. `AiProviderId` is the wire enumeration that settings,
// commands, the call log and every error carry ("claude_code" ... "openrouter"); `ProviderKind` is
// the provider layer's own numbering (Anthropic API sits fifth there). The two map by name.
//
// Pure values and functions; safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorlaquin::ai {

enum class AiProviderId : std::uint8_t {
    claude_code,
    codex,
    opencode,
    ollama,
    gemini,
    cursor,
    grok,
    antigravity,
    anthropic_api,
    openrouter,
};
inline constexpr std::size_t kAiProviderCount = 10;
// Wire values in declaration order.
inline constexpr std::string_view kAiProviderIdNames[kAiProviderCount] = {
    "claude_code", "codex", "opencode",    "ollama",        "gemini",
    "cursor",      "grok",  "antigravity", "anthropic_api", "openrouter"};

std::string_view provider_id_name(AiProviderId id);
// The provider whose wire value is exactly `name`; none for any other text.
std::optional<AiProviderId> provider_id_from_name(std::string_view name);

// "Claude Code", "Codex", "OpenCode", "Ollama", "Gemini CLI", "Cursor", "Grok Build",
// "Antigravity CLI", "Anthropic API", "OpenRouter"; none: "The AI provider".
std::string_view provider_display_name(std::optional<AiProviderId> id);

// The provider layer's numbering of its back ends.
enum class ProviderKind : std::uint8_t {
    claude_code,
    codex,
    opencode,
    ollama,
    anthropic_api,
    gemini,
    cursor,
    grok,
    antigravity,
    openrouter,
};
inline constexpr std::size_t kProviderKindCount = 10;

ProviderKind provider_kind_of(AiProviderId id);
// The name log events print for a provider: "ClaudeCode", "Codex", "OpenCode", "Ollama",
// "AnthropicApi", "Gemini", "Cursor", "Grok", "Antigravity", "OpenRouter".
std::string_view provider_kind_name(ProviderKind kind);
// Whether the provider runs a program on the user's computer (every one but the two HTTP APIs).
bool needs_installation(AiProviderId id);
// Whether the provider accepts attached images: Claude Code, Codex, Ollama, Anthropic API and
// OpenRouter.
bool provider_sees_images(AiProviderId id);
// None for a value outside the layer's table.
std::optional<AiProviderId> provider_id_of(ProviderKind kind);

}  // namespace vorlaquin::ai
