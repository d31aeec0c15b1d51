#include "vorlaquin/storage/store_reviews.hpp"

#include <algorithm>
#include <limits>

#include "history_common.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::size_t long_limit = 10000;
constexpr std::size_t short_limit = 256;
constexpr std::string_view review_entity = "review";

const std::string read_sql = history_common::select_sql(
    store_review_columns, "FROM store_reviews WHERE project_id = ?1 AND review_id = ?2");
const std::string since_sql =
    history_common::select_sql(store_review_columns,
                               "FROM store_reviews WHERE project_id = ?1 AND created_at >= ?2 "
                               "ORDER BY created_at DESC, review_id");

constexpr std::string_view upsert_sql =
    "INSERT INTO store_reviews (project_id, review_id, rating, title, body, author, territory, "
    "language, app_version, created_at, updated_at, reply_id, reply_body, reply_state, reply_at, "
    "fetched_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
    "ON CONFLICT (project_id, review_id) DO UPDATE SET "
    "rating = excluded.rating, title = excluded.title, body = excluded.body, "
    "author = excluded.author, territory = excluded.territory, language = excluded.language, "
    "app_version = excluded.app_version, created_at = MIN(created_at, excluded.created_at), "
    "updated_at = excluded.updated_at, reply_id = excluded.reply_id, "
    "reply_body = excluded.reply_body, reply_state = excluded.reply_state, "
    "reply_at = excluded.reply_at, fetched_at = excluded.fetched_at";
constexpr std::string_view draft_sql =
    "UPDATE store_reviews SET draft = ?3, draft_error = ?4, draft_at = ?5 "
    "WHERE project_id = ?1 AND review_id = ?2";
constexpr std::string_view draft_error_sql =
    "UPDATE store_reviews SET draft_error = ?3 WHERE project_id = ?1 AND review_id = ?2";
constexpr std::string_view reply_sql =
    "UPDATE store_reviews SET reply_id = ?3, reply_body = ?4, reply_state = ?5, reply_at = ?6 "
    "WHERE project_id = ?1 AND review_id = ?2";
constexpr std::string_view sync_read_sql =
    "SELECT synced_at, full_at, ok, message FROM store_review_sync WHERE project_id = ?1";
constexpr std::string_view sync_save_sql =
    "INSERT INTO store_review_sync (project_id, synced_at, full_at, ok, message) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (project_id) DO UPDATE SET "
    "synced_at = excluded.synced_at, full_at = excluded.full_at, ok = excluded.ok, "
    "message = excluded.message";

StorageResult<StoreReviewRow> review_row(const Row& row) {
    return store_review_from_row(row);
}

std::optional<StoreReply> clean_reply(const std::optional<StoreReply>& reply) {
    if (!reply) return std::nullopt;
    return StoreReply{history_common::cut_optional(reply->id, short_limit),
                      history_common::cut_text(reply->body, long_limit),
                      history_common::cut_text(reply->state, short_limit), reply->at};
}

StoreReviewInput clean_review(const StoreReviewInput& in) {
    StoreReviewInput out;
    out.review_id = history_common::cut_text(in.review_id, short_limit);
    out.rating = std::clamp<std::uint8_t>(in.rating, 1, 5);
    out.title = history_common::cut_optional(in.title, long_limit);
    out.body = history_common::cut_text(in.body, long_limit);
    out.author = history_common::cut_optional(in.author, short_limit);
    if (in.territory)
        out.territory = history_common::cut_text(rules::unicode_lower(*in.territory), short_limit);
    out.language = history_common::cut_optional(in.language, short_limit);
    out.app_version = history_common::cut_optional(in.app_version, short_limit);
    out.created_at = in.created_at;
    out.updated_at = in.updated_at;
    out.reply = clean_reply(in.reply);
    return out;
}

bool same_review(const StoreReviewRow& stored, const StoreReviewInput& in) {
    return stored.rating == in.rating && stored.title == in.title && stored.body == in.body &&
           stored.updated_at == in.updated_at && stored.app_version == in.app_version &&
           stored.reply == in.reply;
}

// The four reply columns of a reply, or all NULL without one.
struct ReplyColumns {
    std::optional<std::string> id;
    std::optional<std::string> body;
    std::optional<std::string> state;
    std::optional<UtcTime> at;
};

ReplyColumns reply_columns(const std::optional<StoreReply>& reply) {
    if (!reply) return {};
    return {reply->id, reply->body, reply->state, reply->at};
}

}  // namespace

StorageResult<StoreReviewRow> store_review_from_row(const Row& row, int first) {
    StoreReviewRow r;
    VQ_TRY(row.read(first, r.review_id, r.rating, r.title, r.body, r.author, r.territory,
                    r.language, r.app_version, r.created_at, r.updated_at));
    std::optional<std::string> reply_body;
    VQ_TRY(row.read(first + 11, reply_body));
    if (reply_body) {
        StoreReply reply;
        reply.body = std::move(*reply_body);
        std::optional<std::string> state;
        VQ_TRY(row.read(first + 10, reply.id));
        VQ_TRY(row.read(first + 12, state, reply.at));
        reply.state = state.value_or("");
        r.reply = std::move(reply);
    }
    VQ_TRY(row.read(first + 14, r.draft, r.draft_at, r.draft_error));
    return r;
}

StorageResult<ReviewUpsert> upsert_store_review(Connection& conn, std::int64_t project_id,
                                                const StoreReviewInput& review, UtcTime now) {
    if (trim_unicode(review.review_id).empty()) {
        return unexpected(StorageError::invalid_input("review id is empty"));
    }
    const auto r = clean_review(review);
    const auto stored = VQ_TRY(query_optional(conn, read_sql, review_row, project_id, r.review_id));
    const auto outcome = !stored                   ? ReviewUpsert::New
                         : same_review(*stored, r) ? ReviewUpsert::Unchanged
                                                   : ReviewUpsert::Changed;
    const auto reply = reply_columns(r.reply);
    VQ_TRY(execute(conn, upsert_sql, project_id, r.review_id, std::int64_t{r.rating}, r.title,
                   r.body, r.author, r.territory, r.language, r.app_version, r.created_at,
                   r.updated_at, reply.id, reply.body, reply.state, reply.at, now));
    return outcome;
}

StorageResult<StoreReviewRow> read_store_review(Connection& conn, std::int64_t project_id,
                                                std::string_view review_id) {
    return found_or(query_optional(conn, read_sql, review_row, project_id, review_id),
                    review_entity, review_id);
}

StorageResult<std::vector<StoreReviewRow>> list_store_reviews_since(Connection& conn,
                                                                    std::int64_t project_id,
                                                                    std::optional<UtcTime> since) {
    const std::int64_t from =
        since ? datetime_to_ms(*since) : std::numeric_limits<std::int64_t>::min();
    return query_list(conn, since_sql, review_row, project_id, from);
}

StorageResult<std::uint32_t> count_store_reviews(Connection& conn, std::int64_t project_id) {
    return query_one(conn, "SELECT COUNT(*) FROM store_reviews WHERE project_id = ?1",
                     first_column<std::uint32_t>, project_id);
}

Status save_review_draft(Connection& conn, std::int64_t project_id, std::string_view review_id,
                         const std::optional<std::string>& draft,
                         const std::optional<std::string>& draft_error, UtcTime now) {
    auto cut_draft = history_common::cut_optional(draft, long_limit);
    if (cut_draft && trim_unicode(*cut_draft).empty()) cut_draft.reset();
    return history_common::require_changed(
        execute(conn, draft_sql, project_id, review_id, cut_draft,
                history_common::cut_optional(draft_error, long_limit), now),
        review_entity, review_id);
}

Status save_review_draft_error(Connection& conn, std::int64_t project_id,
                               std::string_view review_id, std::string_view error) {
    return history_common::require_changed(execute(conn, draft_error_sql, project_id, review_id,
                                                   history_common::cut_text(error, long_limit)),
                                           review_entity, review_id);
}

Status save_review_reply(Connection& conn, std::int64_t project_id, std::string_view review_id,
                         const std::optional<StoreReply>& reply) {
    const auto columns = reply_columns(clean_reply(reply));
    return history_common::require_changed(
        execute(conn, reply_sql, project_id, review_id, columns.id, columns.body, columns.state,
                columns.at),
        review_entity, review_id);
}

StorageResult<std::optional<ReviewSyncRow>> read_review_sync(Connection& conn,
                                                             std::int64_t project_id) {
    return query_optional(
        conn, sync_read_sql,
        [](const Row& row) -> StorageResult<ReviewSyncRow> {
            ReviewSyncRow s;
            VQ_TRY(row.read(0, s.synced_at, s.full_at, s.ok, s.message));
            return s;
        },
        project_id);
}

Status save_review_sync(Connection& conn, std::int64_t project_id, UtcTime synced_at,
                        std::optional<UtcTime> full_at, bool ok,
                        const std::optional<std::string>& message) {
    VQ_TRY(execute(conn, sync_save_sql, project_id, synced_at, full_at, std::int64_t{ok ? 1 : 0},
                   history_common::cut_optional(message, long_limit)));
    return {};
}

}  // namespace vorlaquin::storage
