// The platform's data folder of the desktop app, shared by the desktop program and by the MCP
// server that finds the app's socket and token there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorlaquin {

// The desktop app's reverse-domain identifier; its data folder is named after it.
inline constexpr std::string_view app_identifier = "com.vorlaquin.desktop";

// Reads one environment variable: its bytes when set (possibly empty), none when unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The variable when it is set, valid UTF-8 and not blank, unchanged; none otherwise.
std::optional<std::string> usable_env(const EnvLookup& env, std::string_view name);

// $XDG_DATA_HOME/<identifier> when XDG_DATA_HOME is usable and absolute, else
// $HOME/.local/share/<identifier>; none when neither gives a folder.
std::optional<std::filesystem::path> platform_data_folder(const EnvLookup& env);

}  // namespace vorlaquin
