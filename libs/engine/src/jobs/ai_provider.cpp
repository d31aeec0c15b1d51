#include "vorlaquin/engine/ai_provider.hpp"

#include <array>

namespace vorlaquin::engine {

namespace {

// The layer's names, in `ProviderKind` order; they are the wire names of `AiProviderId`.
constexpr std::array<std::string_view, kProviderKindCount> kKindNames{
    "claude_code", "codex",  "opencode", "ollama",      "anthropic_api",
    "gemini",      "cursor", "grok",     "antigravity", "openrouter"};

// Display names in `AiProviderId` order.
constexpr std::array<std::string_view, 10> kDisplayNames{
    "Claude Code", "Codex",      "OpenCode",        "Ollama",        "Gemini CLI",
    "Cursor",      "Grok Build", "Antigravity CLI", "Anthropic API", "OpenRouter"};

std::string_view id_name(AiProviderId id) {
    return kAiProviderIdNames[static_cast<std::size_t>(id)];
}

}  // namespace

ProviderKind provider_kind_of(AiProviderId id) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == id_name(id)) return static_cast<ProviderKind>(i);
    }
    return ProviderKind::claude_code;  // unreachable: both lists name the same ten providers
}

std::optional<AiProviderId> provider_id_of(ProviderKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    if (index >= kKindNames.size()) return std::nullopt;
    for (std::size_t i = 0; i < std::size(kAiProviderIdNames); ++i) {
        if (kAiProviderIdNames[i] == kKindNames[index]) return static_cast<AiProviderId>(i);
    }
    return std::nullopt;
}

std::string_view provider_display_name(AiProviderId id) {
    return kDisplayNames[static_cast<std::size_t>(id)];
}

}  // namespace vorlaquin::engine
