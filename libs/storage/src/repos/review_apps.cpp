#include "vorlaquin/storage/review_apps.hpp"

#include "history_common.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::size_t text_limit = 256;

const std::string list_sql = history_common::select_sql(
    review_app_columns, "FROM review_apps WHERE store = ?1 ORDER BY added_at, app_id");

constexpr std::string_view count_others_sql =
    "SELECT COUNT(*) FROM review_apps WHERE store = ?1 AND app_id <> ?2";
constexpr std::string_view insert_sql =
    "INSERT INTO review_apps (store, app_id, name, developer, icon_url, added_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (store, app_id) DO UPDATE SET "
    "name = excluded.name, developer = excluded.developer, icon_url = excluded.icon_url";

std::string clean(std::string_view text) {
    return history_common::cut_text(trim_unicode(text), text_limit);
}

std::optional<std::string> clean(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return clean(std::string_view(*text));
}

}  // namespace

StorageResult<ReviewAppRow> review_app_from_row(const Row& row, int first) {
    ReviewAppRow r;
    VQ_TRY(row.read(first, r.app_id, r.name, r.developer, r.icon_url, r.added_at));
    return r;
}

StorageResult<std::vector<ReviewAppRow>> list_review_apps(Connection& conn, Store store) {
    return query_list(
        conn, list_sql, [](const Row& r) { return review_app_from_row(r); }, store);
}

Status add_review_app(Connection& conn, Store store, std::string_view app_id, std::string_view name,
                      const std::optional<std::string>& developer,
                      const std::optional<std::string>& icon_url, UtcTime now) {
    const auto id = trim_unicode(app_id);
    if (id.empty() || trim_unicode(name).empty()) {
        return unexpected(StorageError::invalid_input("a saved app needs an id and a name"));
    }
    const auto others =
        VQ_TRY(query_one(conn, count_others_sql, first_column<std::int64_t>, store, id));
    if (others >= review_apps_per_store) {
        return unexpected(StorageError::invalid_input(
            fill_message("at most {} apps can be saved per store; remove one first",
                         std::to_string(review_apps_per_store))));
    }
    VQ_TRY(execute(conn, insert_sql, store, clean(id), clean(name), clean(developer),
                   clean(icon_url), now));
    return {};
}

StorageResult<std::int64_t> delete_review_app(Connection& conn, Store store,
                                              std::string_view app_id) {
    return execute(conn, "DELETE FROM review_apps WHERE store = ?1 AND app_id = ?2", store,
                   trim_unicode(app_id));
}

}  // namespace vorlaquin::storage
