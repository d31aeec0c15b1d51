#include "embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace vorlaquin::desktop {

EmbeddedAssetTable::EmbeddedAssetTable(std::span<const EmbeddedAsset> entries,
                                       std::span<const unsigned char> blob,
                                       std::span<const std::string_view> script_hashes)
    : entries_(entries), blob_(blob), script_hashes_(script_hashes) {}

const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view path) const {
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), path,
                         [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
    if (it == entries_.end() || it->path != path) return nullptr;
    return &*it;
}

const EmbeddedAsset* EmbeddedAssetTable::resolve(std::string_view path) const {
    if (const auto* asset = find(path)) return asset;
    const std::string with_html = std::string(path) + ".html";
    if (const auto* asset = find(with_html)) return asset;
    std::string with_index(path);
    if (with_index.ends_with('/')) with_index.pop_back();
    with_index += "/index.html";
    return find(with_index);
}

std::string_view EmbeddedAssetTable::stream(const EmbeddedAsset& asset) const {
    if (asset.offset > blob_.size() || asset.size > blob_.size() - asset.offset) return {};
    return {reinterpret_cast<const char*>(blob_.data() + asset.offset), asset.size};
}

std::optional<std::string> EmbeddedAssetTable::read(const EmbeddedAsset& asset) const {
    const std::string_view compressed = stream(asset);
    if (compressed.size() != asset.size) return std::nullopt;
    std::string out(asset.raw_size, '\0');
    std::size_t decoded = out.size();
    const auto result = BrotliDecoderDecompress(
        compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()), &decoded,
        reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.raw_size) return std::nullopt;
    return out;
}

std::vector<std::string> EmbeddedAssetTable::hashes_for(std::string_view) const {
    return {script_hashes_.begin(), script_hashes_.end()};
}

std::string_view content_type_for(std::string_view path) {
    struct Kind {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Kind kinds[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".woff2", "font/woff2"},
        {".md", "text/markdown; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
    };
    for (const auto& kind : kinds) {
        if (path.ends_with(kind.extension)) return kind.type;
    }
    return "application/octet-stream";
}

}  // namespace vorlaquin::desktop
