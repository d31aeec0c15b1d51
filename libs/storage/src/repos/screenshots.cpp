#include "vorlaquin/storage/screenshots.hpp"

#include "history_common.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view save_design_sql =
    "INSERT INTO screenshot_designs (project_id, design, updated_at) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (project_id) DO UPDATE SET design = excluded.design, "
    "updated_at = excluded.updated_at";
constexpr std::string_view insert_image_sql =
    "INSERT INTO screenshot_images (project_id, id, mime, width, height, bytes, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (project_id, id) DO NOTHING";
constexpr std::string_view read_image_sql =
    "SELECT id, mime, width, height, bytes FROM screenshot_images "
    "WHERE project_id = ?1 AND id = ?2";
constexpr std::string_view list_renders_sql =
    "SELECT locale, device, slot, fingerprint, sha256 FROM screenshot_renders "
    "WHERE project_id = ?1 ORDER BY locale, device, slot";
constexpr std::string_view render_bytes_sql =
    "SELECT bytes FROM screenshot_renders "
    "WHERE project_id = ?1 AND locale = ?2 AND device = ?3 AND slot = ?4";
constexpr std::string_view upsert_render_sql =
    "INSERT INTO screenshot_renders (project_id, locale, device, slot, fingerprint, sha256, bytes, "
    "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT (project_id, locale, device, slot) DO UPDATE SET "
    "fingerprint = excluded.fingerprint, sha256 = excluded.sha256, bytes = excluded.bytes, "
    "created_at = excluded.created_at";

StorageResult<ImageBytes> blob_at(const Row& row, int index) {
    const auto type = VQ_TRY(row.type(index));
    if (type != SqlType::blob) return unexpected(row.column_type_error(index));
    const auto bytes = row.raw_text(index);
    return ImageBytes(bytes.begin(), bytes.end());
}

StorageResult<ScreenshotImage> image_row(const Row& row) {
    ScreenshotImage image;
    VQ_TRY(row.read(0, image.id, image.mime, image.width, image.height));
    image.bytes = VQ_TRY(blob_at(row, 4));
    return image;
}

}  // namespace

StorageResult<ScreenshotImageSize> screenshot_image_size_from_row(const Row& row) {
    ScreenshotImageSize s;
    VQ_TRY(row.read(0, s.id, s.width, s.height));
    return s;
}

StorageResult<ScreenshotRenderInfo> screenshot_render_from_row(const Row& row) {
    ScreenshotRenderInfo r;
    VQ_TRY(row.read(0, r.locale, r.device, r.slot, r.fingerprint, r.sha256));
    return r;
}

Status save_screenshot_design(Connection& conn, std::int64_t project_id, const Json& design,
                              UtcTime now) {
    VQ_TRY(execute(conn, save_design_sql, project_id, design, now));
    return {};
}

StorageResult<std::optional<Json>> read_screenshot_design(Connection& conn,
                                                          std::int64_t project_id) {
    return query_optional(conn, "SELECT design FROM screenshot_designs WHERE project_id = ?1",
                          first_column<Json>, project_id);
}

Status insert_screenshot_image(Connection& conn, std::int64_t project_id,
                               const ScreenshotImage& image, UtcTime created_at) {
    VQ_TRY(execute(conn, insert_image_sql, project_id, image.id, image.mime,
                   std::int64_t{image.width}, std::int64_t{image.height}, image.bytes, created_at));
    return {};
}

StorageResult<std::optional<ScreenshotImage>> read_screenshot_image(Connection& conn,
                                                                    std::int64_t project_id,
                                                                    std::string_view id) {
    return query_optional(conn, read_image_sql, image_row, project_id, id);
}

StorageResult<std::vector<ScreenshotImageSize>> list_screenshot_image_sizes(
    Connection& conn, std::int64_t project_id) {
    return query_list(conn, "SELECT id, width, height FROM screenshot_images WHERE project_id = ?1",
                      screenshot_image_size_from_row, project_id);
}

StorageResult<std::vector<std::string>> list_screenshot_image_ids_before(Connection& conn,
                                                                         std::int64_t project_id,
                                                                         UtcTime cutoff) {
    return query_list(conn,
                      "SELECT id FROM screenshot_images WHERE project_id = ?1 AND created_at < ?2",
                      first_column<std::string>, project_id, cutoff);
}

Status delete_screenshot_image(Connection& conn, std::int64_t project_id, std::string_view id) {
    VQ_TRY(execute(conn, "DELETE FROM screenshot_images WHERE project_id = ?1 AND id = ?2",
                   project_id, id));
    return {};
}

StorageResult<std::vector<ScreenshotRenderInfo>> list_screenshot_renders(Connection& conn,
                                                                         std::int64_t project_id) {
    return query_list(conn, list_renders_sql, screenshot_render_from_row, project_id);
}

StorageResult<std::optional<ImageBytes>> read_screenshot_render_bytes(Connection& conn,
                                                                      std::int64_t project_id,
                                                                      std::string_view locale,
                                                                      std::string_view device,
                                                                      std::uint32_t slot) {
    return query_optional(
        conn, render_bytes_sql, [](const Row& row) { return blob_at(row, 0); }, project_id, locale,
        device, slot);
}

Status upsert_screenshot_render(Connection& conn, std::int64_t project_id, std::string_view locale,
                                std::string_view device, std::uint32_t slot,
                                std::string_view fingerprint, std::string_view sha256,
                                const ImageBytes& bytes, UtcTime created_at) {
    VQ_TRY(execute(conn, upsert_render_sql, project_id, locale, device, std::int64_t{slot},
                   fingerprint, sha256, bytes, created_at));
    return {};
}

Status delete_screenshot_renders(Connection& conn, std::int64_t project_id) {
    VQ_TRY(execute(conn, "DELETE FROM screenshot_renders WHERE project_id = ?1", project_id));
    return {};
}

}  // namespace vorlaquin::storage
