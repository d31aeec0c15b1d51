#include "vorlaquin/ai/provider_id.hpp"

#include <array>

namespace vorlaquin::ai {

namespace {

// In `AiProviderId` order.
constexpr std::array<std::string_view, kAiProviderCount> kDisplayNames{
    "Claude Code", "Codex",      "OpenCode",        "Ollama",        "Gemini CLI",
    "Cursor",      "Grok Build", "Antigravity CLI", "Anthropic API", "OpenRouter"};

// The `AiProviderId` of each `ProviderKind`, in `ProviderKind` order.
constexpr std::array<AiProviderId, kProviderKindCount> kIdOfKind{
    AiProviderId::claude_code, AiProviderId::codex,         AiProviderId::opencode,
    AiProviderId::ollama,      AiProviderId::anthropic_api, AiProviderId::gemini,
    AiProviderId::cursor,      AiProviderId::grok,          AiProviderId::antigravity,
    AiProviderId::openrouter};

// In `ProviderKind` order.
constexpr std::array<std::string_view, kProviderKindCount> kKindNames{
    "ClaudeCode", "Codex",  "OpenCode", "Ollama",      "AnthropicApi",
    "Gemini",     "Cursor", "Grok",     "Antigravity", "OpenRouter"};

}  // namespace

std::string_view provider_id_name(AiProviderId id) {
    return kAiProviderIdNames[static_cast<std::size_t>(id)];
}

std::optional<AiProviderId> provider_id_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kAiProviderCount; ++i) {
        if (kAiProviderIdNames[i] == name) return static_cast<AiProviderId>(i);
    }
    return std::nullopt;
}

std::string_view provider_display_name(std::optional<AiProviderId> id) {
    if (!id) return "The AI provider";
    return kDisplayNames[static_cast<std::size_t>(*id)];
}

ProviderKind provider_kind_of(AiProviderId id) {
    for (std::size_t i = 0; i < kIdOfKind.size(); ++i) {
        if (kIdOfKind[i] == id) return static_cast<ProviderKind>(i);
    }
    return ProviderKind::claude_code;  // unreachable: both lists name the same ten providers
}

std::string_view provider_kind_name(ProviderKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

bool needs_installation(AiProviderId id) {
    return id != AiProviderId::anthropic_api && id != AiProviderId::openrouter;
}

bool provider_sees_images(AiProviderId id) {
    switch (id) {
        case AiProviderId::claude_code:
        case AiProviderId::codex:
        case AiProviderId::ollama:
        case AiProviderId::anthropic_api:
        case AiProviderId::openrouter:
            return true;
        default:
            return false;
    }
}

std::optional<AiProviderId> provider_id_of(ProviderKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    if (index >= kIdOfKind.size()) return std::nullopt;
    return kIdOfKind[index];
}

}  // namespace vorlaquin::ai
