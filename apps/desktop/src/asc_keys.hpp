// App Store Connect key files (AuthKey_<KEYID>.p8): listing the candidates in the key folders of
// the user's home, and reading one of them for the connection form. Neither touches the engine,
// the database or the network, and neither logs: the key text is the user's secret and goes only
// to the caller.
//
// Both are blocking file work, meant for a worker thread; they keep nothing between calls.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::desktop {

inline constexpr std::size_t asc_key_max_bytes = 16384;
inline constexpr std::size_t asc_key_path_max_chars = 4096;

// The key id (upper case) when the path's last component is `AuthKey_<letters and digits>.p8`,
// matched case-sensitively; none otherwise.
std::optional<std::string> asc_key_id_from_file_name(const std::filesystem::path& path);

struct AscKeyFile {
    std::string path;
    std::string file_name;
    std::string key_id;
    std::string folder;  // name of the folder that holds the file
};

struct AscKeyText {
    std::string file_name;
    std::string key_id;
    std::string text;  // the whole file, unchanged
};

// Keys in their wire order: path, fileName, keyId, folder / fileName, keyId, text.
void to_json(nlohmann::ordered_json& json, const AscKeyFile& file);
void to_json(nlohmann::ordered_json& json, const AscKeyText& key);

// Regular files (symbolic links skipped) named like key files, directly inside `folders`; missing
// or unreadable folders contribute nothing. Sorted by path, component by component, duplicates
// dropped. No file is opened.
std::vector<AscKeyFile> find_asc_key_files(const std::vector<std::filesystem::path>& folders);

// Reads the key file at `path` (already trimmed). The resolved file must be named like a key file
// and lie directly inside one of `folders`; it is opened once, without following a link swapped
// in after the check, and size and content come from that one descriptor. The refusal is the
// message the user sees (all are invalid-input refusals).
Result<AscKeyText, std::string> read_asc_key_file(
    const std::string& path, const std::vector<std::filesystem::path>& folders);

// The UI command `find_asc_keys`: the key files of `folders` (normally `asc_key_folders()`) as a
// JSON array of AscKeyFile objects.
nlohmann::ordered_json find_asc_keys(const std::vector<std::filesystem::path>& folders);

// The UI command `read_asc_key`: its `path` argument (at most 4096 characters after trimming)
// read as a key file of `folders`, given as an AscKeyText object. Every refusal is
// `invalid_input`.
engine::ApiResult<nlohmann::ordered_json> read_asc_key(
    const nlohmann::json* path, const std::vector<std::filesystem::path>& folders);

// The refusal texts.
inline constexpr std::string_view asc_key_not_allowed =
    "only AuthKey_\u2026.p8 files from Downloads or Desktop can be read";
inline constexpr std::string_view asc_key_too_large =
    "that file is too large to be an App Store Connect key";
inline constexpr std::string_view asc_key_unreadable_prefix = "cannot read the key: ";
inline constexpr std::string_view asc_key_not_private_key = "that file isn't a private key";

}  // namespace vorlaquin::desktop
