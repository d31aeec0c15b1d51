#include "vorlaquin/ai/setup.hpp"

namespace vorlaquin::ai {

namespace {

SetupCommand run(std::string text) {
    return SetupCommand{std::move(text), true, std::nullopt};
}

// A downloaded script piped into bash: shown with the vendor's page, never run.
SetupCommand shown(std::string text, std::string page) {
    return SetupCommand{std::move(text), false, std::move(page)};
}

}  // namespace

ProviderSetupInfo provider_setup_info(AiProviderId provider) {
    ProviderSetupInfo info;
    switch (provider) {
        case AiProviderId::claude_code:
            info.install = shown("curl -fsSL https://claude.ai/install.sh | bash",
                                 "https://docs.anthropic.com/en/docs/claude-code/setup");
            info.sign_in = run("claude auth login");
            break;
        case AiProviderId::codex:
            info.install = run("npm install -g @openai/codex");
            info.sign_in = run("codex login");
            break;
        case AiProviderId::opencode:
            info.install =
                shown("curl -fsSL https://opencode.ai/install | bash", "https://opencode.ai/docs/");
            info.sign_in = run("opencode auth login");
            break;
        case AiProviderId::ollama:
            info.install = run("brew install ollama");
            info.sign_in = run("ollama serve");
            info.finish = run("ollama pull " + std::string(kOllamaDefaultModel));
            break;
        case AiProviderId::gemini:
            info.install = run("npm install -g @google/gemini-cli");
            info.sign_in = run("gemini");
            break;
        case AiProviderId::cursor:
            info.install =
                shown("curl https://cursor.com/install -fsS | bash", "https://cursor.com/cli");
            info.sign_in = run("cursor-agent login");
            break;
        case AiProviderId::grok:
            info.install =
                shown("curl -fsSL https://x.ai/cli/install.sh | bash", "https://x.ai/cli");
            info.sign_in = run("grok login");
            break;
        case AiProviderId::antigravity:
            info.install = shown("curl -fsSL https://antigravity.google/cli/install.sh | bash",
                                 "https://antigravity.google/cli");
            info.sign_in = run("agy");
            break;
        case AiProviderId::anthropic_api:
        case AiProviderId::openrouter:
            break;
    }
    return info;
}

const std::optional<SetupCommand>& setup_step(const ProviderSetupInfo& info, SetupStepKind step) {
    switch (step) {
        case SetupStepKind::install:
            return info.install;
        case SetupStepKind::sign_in:
            return info.sign_in;
        case SetupStepKind::finish:
            break;
    }
    return info.finish;
}

}  // namespace vorlaquin::ai
