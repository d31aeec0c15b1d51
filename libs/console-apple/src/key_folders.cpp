#include "vorlaquin/console-apple/key_folders.hpp"

#include <cstdlib>

namespace vorlaquin::console_apple {

namespace {
constexpr std::string_view key_folder_names[] = {"Downloads", "Desktop", "private_keys",
                                                 ".private_keys", ".appstoreconnect/private_keys"};
}  // namespace

std::vector<std::filesystem::path> asc_key_folders(
    const std::function<std::optional<std::string>(std::string_view)>& get_env) {
    auto home = get_env("HOME");
    if (!home) home = get_env("USERPROFILE");
    if (!home) return {};
    std::vector<std::filesystem::path> folders;
    for (auto name : key_folder_names) folders.push_back(std::filesystem::path(*home) / name);
    return folders;
}

std::vector<std::filesystem::path> asc_key_folders() {
    return asc_key_folders([](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace vorlaquin::console_apple
