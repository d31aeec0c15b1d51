// The web interface stored inside the program: `EmbeddedAssetTable`, every file of the web build
// as one brotli stream, looked up by exact path and decompressed only when it is requested.
//
// The table is generated at build time from the web build's output folder (see
// web/scripts/embed.mjs): the compressed streams sit in one read-only blob that the assembler
// includes as it is, and a small generated source lists each path with its place in the blob,
// sorted by path. The script hash list holds "'sha256-<base64>'" of every script file's
// uncompressed bytes, sorted; the web build has no inline script, so HTML pages add no hashes of
// their own (the generator refuses a page that has one).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::desktop {

struct EmbeddedAsset {
    std::string_view path;  // absolute: "/index.html", "/assets/index-<hash>.js"
    std::size_t offset;     // of its brotli stream in the blob
    std::size_t size;       // of the stream
    std::size_t raw_size;   // of the file
};

class EmbeddedAssetTable {
  public:
    EmbeddedAssetTable(std::span<const EmbeddedAsset> entries, std::span<const unsigned char> blob,
                       std::span<const std::string_view> script_hashes);

    std::span<const EmbeddedAsset> entries() const { return entries_; }
    std::span<const std::string_view> script_hashes() const { return script_hashes_; }

    // The entry at exactly `path` (case-sensitive), or null.
    const EmbeddedAsset* find(std::string_view path) const;
    // The entry a request path is served from: `path`, else `path` + ".html", else
    // `path` + "/index.html"; null when none exists.
    const EmbeddedAsset* resolve(std::string_view path) const;
    // The file's bytes, decompressed; none when the stream is damaged.
    std::optional<std::string> read(const EmbeddedAsset& asset) const;
    // The compressed stream as stored.
    std::string_view stream(const EmbeddedAsset& asset) const;

    // The sources that an HTML page adds to script-src: the script hash list (pages carry no
    // inline script of their own).
    std::vector<std::string> hashes_for(std::string_view html_path) const;

  private:
    std::span<const EmbeddedAsset> entries_;
    std::span<const unsigned char> blob_;
    std::span<const std::string_view> script_hashes_;
};

// The table of this build (generated).
const EmbeddedAssetTable& embedded_web_assets();

// The content type served for a path, by its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace vorlaquin::desktop
