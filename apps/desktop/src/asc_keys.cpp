#include "asc_keys.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "command_args.hpp"
#include "vorlaquin/base/file_io.hpp"
#include "vorlaquin/base/text.hpp"

namespace vorlaquin::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view key_prefix = "AuthKey_";
constexpr std::string_view key_suffix = ".p8";
constexpr std::string_view private_key_marker = "BEGIN PRIVATE KEY";

std::string lossy_text(const std::string& bytes) {
    if (is_valid_utf8(bytes)) return bytes;
    std::string out;
    for (std::size_t pos = 0; pos < bytes.size();) append_utf8(out, decode_utf8(bytes, pos));
    return out;
}

bool ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The canonical absolute form, every link followed; none when it cannot be resolved.
std::optional<fs::path> resolve(const fs::path& path) {
    auto resolved = real_path(path);
    if (!resolved) return std::nullopt;
    return std::move(*resolved);
}

std::string os_reason(int err) {
    return std::generic_category().message(err);
}

}  // namespace

std::optional<std::string> asc_key_id_from_file_name(const fs::path& path) {
    const fs::path name_path = path.filename();
    const std::string name = name_path.native();
    if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name)) return std::nullopt;
    if (!name.starts_with(key_prefix) || !name.ends_with(key_suffix)) return std::nullopt;
    if (name.size() <= key_prefix.size() + key_suffix.size()) return std::nullopt;
    std::string id =
        name.substr(key_prefix.size(), name.size() - key_prefix.size() - key_suffix.size());
    if (!std::all_of(id.begin(), id.end(), ascii_alnum)) return std::nullopt;
    std::transform(id.begin(), id.end(), id.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return id;
}

void to_json(nlohmann::ordered_json& json, const AscKeyFile& file) {
    json = nlohmann::ordered_json::object();
    json["path"] = file.path;
    json["fileName"] = file.file_name;
    json["keyId"] = file.key_id;
    json["folder"] = file.folder;
}

void to_json(nlohmann::ordered_json& json, const AscKeyText& key) {
    json = nlohmann::ordered_json::object();
    json["fileName"] = key.file_name;
    json["keyId"] = key.key_id;
    json["text"] = key.text;
}

std::vector<AscKeyFile> find_asc_key_files(const std::vector<fs::path>& folders) {
    std::vector<std::pair<fs::path, std::string>> found;
    for (const auto& folder : folders) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code type_ec;
            const auto status = it->symlink_status(type_ec);
            if (type_ec || !fs::is_regular_file(status)) continue;
            fs::path path = folder / it->path().filename();
            if (auto id = asc_key_id_from_file_name(path)) found.emplace_back(path, *id);
        }
    }
    // fs::path orders component by component, each component bytewise on POSIX.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    std::vector<AscKeyFile> files;
    files.reserve(found.size());
    for (auto& [path, id] : found) {
        files.push_back({lossy_text(path.native()), lossy_text(path.filename().native()), id,
                         lossy_text(path.parent_path().filename().native())});
    }
    return files;
}

Result<AscKeyText, std::string> read_asc_key_file(const std::string& path,
                                                  const std::vector<fs::path>& folders) {
    const auto not_allowed = [] { return unexpected(std::string(asc_key_not_allowed)); };
    const auto unreadable = [](std::string reason) {
        return unexpected(std::string(asc_key_unreadable_prefix) + reason);
    };
    auto resolved = resolve(path);
    if (!resolved) return not_allowed();
    auto key_id = asc_key_id_from_file_name(*resolved);
    if (!key_id) return not_allowed();
    const fs::path parent = resolved->parent_path();
    const bool in_key_folder = std::any_of(folders.begin(), folders.end(), [&](const fs::path& f) {
        auto folder = resolve(f);
        return folder && *folder == parent;
    });
    if (!in_key_folder) return not_allowed();

    // The resolved path holds no links; O_NOFOLLOW refuses one swapped in since, and the checks
    // below read the very file that was opened. O_NONBLOCK keeps a FIFO from stalling the open.
    UniqueFd fd(::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) {
        const int err = errno;
        if (err == ENOENT || err == ELOOP || err == ENOTDIR) return not_allowed();
        return unreadable(os_reason(err));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return not_allowed();
    if (static_cast<std::uintmax_t>(st.st_size) > asc_key_max_bytes) {
        return unexpected(std::string(asc_key_too_large));
    }
    // Stops one read past the limit, so a file that grew after fstat is still refused.
    auto read = read_at_most(fd.get(), asc_key_max_bytes);
    if (!read) return unreadable(os_reason(read.error()));
    std::string text = std::move(*read);
    if (text.size() > asc_key_max_bytes) return unexpected(std::string(asc_key_too_large));
    if (!is_valid_utf8(text)) return unreadable("stream did not contain valid UTF-8");
    if (text.find(private_key_marker) == std::string::npos) {
        return unexpected(std::string(asc_key_not_private_key));
    }
    return AscKeyText{lossy_text(resolved->filename().native()), *key_id, std::move(text)};
}

nlohmann::ordered_json find_asc_keys(const std::vector<fs::path>& folders) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AscKeyFile& file : find_asc_key_files(folders)) list.push_back(file);
    return list;
}

engine::ApiResult<nlohmann::ordered_json> read_asc_key(const nlohmann::json* path,
                                                       const std::vector<fs::path>& folders) {
    const std::string text = VQ_TRY(bounded_string_arg("path", path, asc_key_path_max_chars));
    auto key = read_asc_key_file(text, folders);
    if (!key) return unexpected(engine::api_error_invalid_input(std::move(key).error()));
    return nlohmann::ordered_json(*key);
}

}  // namespace vorlaquin::desktop
