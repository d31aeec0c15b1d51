// The screenshot designer's data per project: the design (an opaque JSON document), the source
// images placed on slides (content-addressed by the SHA-256 of their bytes) and a cache of rendered
// store images, one per (locale, device, slot), tagged with the design fingerprint they were drawn
// from. No size limit is set here; callers refuse oversized data first.
//
// Operations run on the connection the caller holds and take no lock. Failures are StorageError
// `Database`: statement failures, the table checks (an id or digest not 64 characters, a mime other
// than PNG or JPEG, a zero width or height) and a stored design that is not JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

using ImageBytes = std::vector<std::uint8_t>;

struct ScreenshotImage {
    std::string id;    // lower-case hex SHA-256 of the bytes
    std::string mime;  // "image/png" or "image/jpeg"
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ImageBytes bytes;

    bool operator==(const ScreenshotImage&) const = default;
};

struct ScreenshotImageSize {
    std::string id;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const ScreenshotImageSize&) const = default;
};

struct ScreenshotRenderInfo {
    std::string locale;
    std::string device;
    std::uint32_t slot = 0;  // 0-based slide position
    std::string fingerprint;
    std::string sha256;

    bool operator==(const ScreenshotRenderInfo&) const = default;
};

StorageResult<ScreenshotImageSize> screenshot_image_size_from_row(const Row& row);
StorageResult<ScreenshotRenderInfo> screenshot_render_from_row(const Row& row);

// Designs: last write wins.
Status save_screenshot_design(Connection& conn, std::int64_t project_id,
                              const nlohmann::json& design, UtcTime now);
StorageResult<std::optional<nlohmann::json>> read_screenshot_design(Connection& conn,
                                                                    std::int64_t project_id);

// Images: importing the same bytes twice keeps the first row.
Status insert_screenshot_image(Connection& conn, std::int64_t project_id,
                               const ScreenshotImage& image, UtcTime created_at);
StorageResult<std::optional<ScreenshotImage>> read_screenshot_image(Connection& conn,
                                                                    std::int64_t project_id,
                                                                    std::string_view id);
// In no particular order.
StorageResult<std::vector<ScreenshotImageSize>> list_screenshot_image_sizes(
    Connection& conn, std::int64_t project_id);
// Images created before the cut-off, for the clean-up.
StorageResult<std::vector<std::string>> list_screenshot_image_ids_before(Connection& conn,
                                                                         std::int64_t project_id,
                                                                         UtcTime cutoff);
Status delete_screenshot_image(Connection& conn, std::int64_t project_id, std::string_view id);

// Renders: by locale, device, slot. Storing a render of a new design fingerprint is the caller's
// sequence: list, delete all when any stored fingerprint differs, then upsert.
StorageResult<std::vector<ScreenshotRenderInfo>> list_screenshot_renders(Connection& conn,
                                                                         std::int64_t project_id);
StorageResult<std::optional<ImageBytes>> read_screenshot_render_bytes(Connection& conn,
                                                                      std::int64_t project_id,
                                                                      std::string_view locale,
                                                                      std::string_view device,
                                                                      std::uint32_t slot);
Status upsert_screenshot_render(Connection& conn, std::int64_t project_id, std::string_view locale,
                                std::string_view device, std::uint32_t slot,
                                std::string_view fingerprint, std::string_view sha256,
                                const ImageBytes& bytes, UtcTime created_at);
Status delete_screenshot_renders(Connection& conn, std::int64_t project_id);

}  // namespace vorlaquin::storage
