#include "vorlaquin/base/data_folder.hpp"

#include "vorlaquin/base/text.hpp"

namespace vorlaquin {

std::optional<std::string> usable_env(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || !is_valid_utf8(*value) || trim_unicode(*value).empty()) return std::nullopt;
    return value;
}

std::optional<std::filesystem::path> platform_data_folder(const EnvLookup& env) {
    namespace fs = std::filesystem;
    if (auto xdg = usable_env(env, "XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        return fs::path(*xdg) / app_identifier;
    }
    if (auto home = usable_env(env, "HOME")) return fs::path(*home) / ".local" / "share" / app_identifier;
    return std::nullopt;
}

}  // namespace vorlaquin
