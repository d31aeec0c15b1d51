#include "vorlaquin/ai/agent_account.hpp"

#include <system_error>

namespace vorlaquin::ai {

std::optional<std::string> snapshot_value(const EnvList& snapshot, std::string_view name) {
    std::optional<std::string> found;
    for (const auto& [key, value] : snapshot) {
        if (key == name) found = value;
    }
    if (found && found->empty()) return std::nullopt;
    return found;
}

CliAccountStatus read_agent_sign_in(const AgentSignIn& sign_in,
                                    const std::optional<std::filesystem::path>& config_dir,
                                    const EnvList& snapshot) {
    CliAccountStatus status;
    std::error_code ec;
    if (config_dir &&
        std::filesystem::is_regular_file(*config_dir / std::string(sign_in.credentials_file), ec)) {
        status.signed_in = true;
        status.label = std::string(sign_in.file_label);
        return status;
    }
    if (snapshot_value(snapshot, sign_in.key_variable)) {
        status.signed_in = true;
        status.api_billing = true;
        status.label = std::string(sign_in.key_variable);
        return status;
    }
    status.detail = std::string(sign_in.hint);
    return status;
}

EnvList agent_key_env(const AgentSignIn& sign_in, const CliAccountStatus& status,
                      const EnvList& snapshot) {
    if (!status.signed_in || !status.api_billing) return {};
    auto key = snapshot_value(snapshot, sign_in.key_variable);
    if (!key) return {};
    return {{std::string(sign_in.key_variable), *key}};
}

}  // namespace vorlaquin::ai
