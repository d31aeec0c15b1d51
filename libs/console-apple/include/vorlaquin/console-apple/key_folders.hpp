// Where App Store Connect API key files (AuthKey_<KEYID>.p8) are looked for: one level deep in a
// few folders of the user's home. The list is worked out from the environment only; the folders
// need not exist.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::console_apple {

// The home folder (HOME, else USERPROFILE) joined with, in order, Downloads, Desktop,
// private_keys, .private_keys and .appstoreconnect/private_keys; empty when neither is set.
std::vector<std::filesystem::path> asc_key_folders();

// The same, reading variables through `get_env` (set: its value; unset: none).
std::vector<std::filesystem::path> asc_key_folders(
    const std::function<std::optional<std::string>(std::string_view)>& get_env);

}  // namespace vorlaquin::console_apple
