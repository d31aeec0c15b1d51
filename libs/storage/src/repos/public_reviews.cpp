#include "vorlaquin/storage/public_reviews.hpp"

#include <algorithm>

#include "history_common.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::size_t market_max_bytes = 16;
constexpr std::size_t id_limit = 256;
constexpr std::size_t body_limit = 10000;
constexpr std::size_t short_limit = 256;
constexpr std::size_t message_limit = 1000;

constexpr std::string_view add_sql =
    "INSERT OR IGNORE INTO public_reviews (store, app_id, market, review_id, rating, title, body, "
    "author, app_version, created_at, fetched_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr std::string_view trim_sql =
    "DELETE FROM public_reviews WHERE store = ?1 AND app_id = ?2 AND market = ?3 AND review_id "
    "NOT IN (SELECT review_id FROM public_reviews WHERE store = ?1 AND app_id = ?2 AND market = ?3 "
    "ORDER BY created_at DESC LIMIT ?4)";
constexpr std::string_view ids_sql =
    "SELECT review_id FROM public_reviews WHERE store = ?1 AND app_id = ?2 AND market = ?3";
const std::string list_sql = history_common::select_sql(
    public_review_columns,
    "FROM public_reviews WHERE store = ?1 AND app_id = ?2 AND market = ?3 "
    "ORDER BY created_at DESC, review_id");
constexpr std::string_view fetch_sql =
    "INSERT INTO public_review_fetch (store, app_id, market, fetched_at, ok, message) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (store, app_id, market) DO UPDATE SET "
    "fetched_at = excluded.fetched_at, ok = excluded.ok, message = excluded.message";
constexpr std::string_view last_fetch_sql =
    "SELECT fetched_at, ok, message FROM public_review_fetch "
    "WHERE store = ?1 AND app_id = ?2 AND market = ?3";

Status check_key(const PublicReviewKey& key) {
    if (trim_unicode(key.app_id).empty() || trim_unicode(key.market).empty() ||
        key.market.size() > market_max_bytes) {
        return unexpected(
            StorageError::invalid_input("public reviews need an app id and a market"));
    }
    return {};
}

std::int64_t clamp_rating(std::uint8_t rating) {
    return std::clamp<std::int64_t>(rating, 1, 5);
}

Status record_fetch(Connection& conn, const PublicReviewKey& key, bool ok,
                    const std::optional<std::string>& message, UtcTime now) {
    VQ_TRY(execute(conn, fetch_sql, key.store, key.app_id, key.market, now,
                   std::int64_t{ok ? 1 : 0}, history_common::cut_optional(message, message_limit)));
    return {};
}

}  // namespace

StorageResult<PublicReviewRow> public_review_from_row(const Row& row, int first) {
    PublicReviewRow r;
    VQ_TRY(row.read(first, r.review_id, r.rating, r.title, r.body, r.author, r.app_version,
                    r.created_at));
    return r;
}

StorageResult<std::int64_t> save_public_reviews(Connection& conn, const PublicReviewKey& key,
                                                const std::vector<PublicReviewRow>& reviews,
                                                UtcTime now) {
    VQ_TRY(check_key(key));
    return run_atomic(conn, [&](Connection& c) -> StorageResult<std::int64_t> {
        std::int64_t added = 0;
        for (const auto& r : reviews) {
            if (trim_unicode(r.review_id).empty()) continue;
            added += VQ_TRY(execute_cached(
                c, add_sql, key.store, key.app_id, key.market,
                history_common::cut_text(r.review_id, id_limit), clamp_rating(r.rating),
                history_common::cut_optional(r.title, body_limit),
                history_common::cut_text(r.body, body_limit),
                history_common::cut_optional(r.author, short_limit),
                history_common::cut_optional(r.app_version, short_limit), r.created_at, now));
        }
        VQ_TRY(execute(c, trim_sql, key.store, key.app_id, key.market, public_reviews_kept));
        VQ_TRY(record_fetch(c, key, true, std::nullopt, now));
        return added;
    });
}

StorageResult<std::set<std::string>> list_public_review_ids(Connection& conn,
                                                            const PublicReviewKey& key) {
    auto ids = VQ_TRY(
        query_list(conn, ids_sql, first_column<std::string>, key.store, key.app_id, key.market));
    return std::set<std::string>(std::make_move_iterator(ids.begin()),
                                 std::make_move_iterator(ids.end()));
}

StorageResult<std::vector<PublicReviewRow>> list_public_reviews(Connection& conn,
                                                                const PublicReviewKey& key) {
    return query_list(
        conn, list_sql, [](const Row& r) { return public_review_from_row(r); }, key.store,
        key.app_id, key.market);
}

Status save_public_review_fetch(Connection& conn, const PublicReviewKey& key, bool ok,
                                const std::optional<std::string>& message, UtcTime now) {
    VQ_TRY(check_key(key));
    return record_fetch(conn, key, ok, message, now);
}

StorageResult<std::optional<PublicReviewFetchRow>> read_public_review_fetch(
    Connection& conn, const PublicReviewKey& key) {
    return query_optional(
        conn, last_fetch_sql,
        [](const Row& row) -> StorageResult<PublicReviewFetchRow> {
            PublicReviewFetchRow f;
            VQ_TRY(row.read(0, f.fetched_at, f.ok, f.message));
            return f;
        },
        key.store, key.app_id, key.market);
}

}  // namespace vorlaquin::storage
