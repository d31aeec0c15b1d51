#include "vorlaquin/storage/listings.hpp"

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::storage {
namespace {

const std::string select_listing = "SELECT " + std::string(listing_columns) + " FROM listings";
const std::string read_sql = select_listing + " WHERE project_id = ?1 AND locale = ?2";
const std::string project_sql = select_listing + " WHERE project_id = ?1 ORDER BY locale";

constexpr std::string_view upsert_sql =
    "INSERT INTO listings (project_id, locale, title, subtitle, keywords, short_description, "
    "description, promotional_text, source, fetched_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT (project_id, locale) DO UPDATE "
    "SET title = excluded.title, subtitle = excluded.subtitle, keywords = excluded.keywords, "
    "short_description = excluded.short_description, description = excluded.description, "
    "promotional_text = excluded.promotional_text, source = excluded.source, "
    "fetched_at = excluded.fetched_at";

StorageResult<StoredListing> listing_reader(const Row& row) {
    return listing_from_row(row);
}

}  // namespace

StorageResult<StoredListing> listing_from_row(const Row& row, int first) {
    StoredListing l;
    VQ_TRY(row.read(first, l.project_id, l.locale, l.title, l.subtitle, l.keywords,
                    l.short_description, l.description, l.promotional_text, l.source,
                    l.fetched_at));
    return l;
}

StorageResult<std::optional<StoredListing>> read_listing(Connection& conn, std::int64_t project_id,
                                                         std::string_view locale) {
    return query_optional(conn, read_sql, listing_reader, project_id, locale);
}

StorageResult<std::vector<StoredListing>> read_project_listings(Connection& conn,
                                                                std::int64_t project_id) {
    return query_list(conn, project_sql, listing_reader, project_id);
}

StorageResult<StoredListing> upsert_listing(Connection& conn, std::int64_t project_id,
                                            const ListingCopy& copy, ListingSource source,
                                            UtcTime fetched_at) {
    const auto locale = trim_unicode(copy.locale);
    if (locale.empty()) return unexpected(empty_text_error("listing locale"));
    VQ_TRY(execute(conn, upsert_sql, project_id, locale, copy.title, copy.subtitle, copy.keywords,
                   copy.short_description, copy.description, copy.promotional_text, source,
                   fetched_at));
    return found_or(read_listing(conn, project_id, locale), "listing", locale);
}

}  // namespace vorlaquin::storage
