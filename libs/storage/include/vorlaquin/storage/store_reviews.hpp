// Customer reviews of the owner's own apps as the developer consoles report them, with the
// published reply, the owner's reply draft and the state of the last review sync per project.
// Reviews are kept for good; the sync refreshes everything but the draft columns, which only the
// draft operations write.
//
// Operations run on the connection the caller holds (the sync wraps one sync's upserts in its own
// transaction). Texts are cut before they are bound: titles, bodies, replies, drafts, draft errors
// and sync messages to 10000 characters, the other texts to 256. Failures: InvalidInput "review id
// is empty"; NotFound "review {id} not found" for a draft, draft error, reply or read of a review
// that is not stored; `Database` for statement failures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct StoreReply {
    std::optional<std::string> id;  // the console's reply identifier
    std::string body;
    std::string state;  // the console's state word; empty when none is stored
    std::optional<UtcTime> at;

    bool operator==(const StoreReply&) const = default;
};

struct StoreReviewRow {
    std::string review_id;
    std::uint8_t rating = 1;
    std::optional<std::string> title;
    std::string body;
    std::optional<std::string> author;
    std::optional<std::string> territory;  // App Store: lower-case country
    std::optional<std::string> language;   // Google Play: reviewer language
    std::optional<std::string> app_version;
    UtcTime created_at;
    UtcTime updated_at;  // the reviewer's last change
    std::optional<StoreReply> reply;
    std::optional<std::string> draft;
    std::optional<UtcTime> draft_at;
    std::optional<std::string> draft_error;

    bool operator==(const StoreReviewRow&) const = default;
};

// A review as the sync hands it over.
struct StoreReviewInput {
    std::string review_id;
    std::uint8_t rating = 1;
    std::optional<std::string> title;
    std::string body;
    std::optional<std::string> author;
    std::optional<std::string> territory;
    std::optional<std::string> language;
    std::optional<std::string> app_version;
    UtcTime created_at;
    UtcTime updated_at;
    std::optional<StoreReply> reply;
};

enum class ReviewUpsert { New, Changed, Unchanged };

struct ReviewSyncRow {
    UtcTime synced_at;
    std::optional<UtcTime> full_at;  // the last sync that read every page
    bool ok = false;
    std::optional<std::string> message;

    bool operator==(const ReviewSyncRow&) const = default;
};

inline constexpr std::string_view store_review_columns =
    "review_id, rating, title, body, author, territory, language, app_version, created_at, "
    "updated_at, reply_id, reply_body, reply_state, reply_at, draft, draft_at, draft_error";

StorageResult<StoreReviewRow> store_review_from_row(const Row& row, int first = 0);

// Stores the review (New or Changed by rating, title, body, updated time, app version and reply;
// author, territory, language and created time take no part) and always refreshes the row and its
// fetch time. The created time keeps the earlier of stored and new; the draft columns stay.
StorageResult<ReviewUpsert> upsert_store_review(Connection& conn, std::int64_t project_id,
                                                const StoreReviewInput& review, UtcTime now);
StorageResult<StoreReviewRow> read_store_review(Connection& conn, std::int64_t project_id,
                                                std::string_view review_id);
// Reviews created at or after `since` (all without it), newest first, then by review id.
StorageResult<std::vector<StoreReviewRow>> list_store_reviews_since(Connection& conn,
                                                                    std::int64_t project_id,
                                                                    std::optional<UtcTime> since);
StorageResult<std::uint32_t> count_store_reviews(Connection& conn, std::int64_t project_id);
// Writes draft, error and draft time together; a draft of only white space is stored as none.
Status save_review_draft(Connection& conn, std::int64_t project_id, std::string_view review_id,
                         const std::optional<std::string>& draft,
                         const std::optional<std::string>& draft_error, UtcTime now);
// Records why drafting failed; an earlier draft stays.
Status save_review_draft_error(Connection& conn, std::int64_t project_id,
                               std::string_view review_id, std::string_view error);
// Sets the published reply, or clears it without one.
Status save_review_reply(Connection& conn, std::int64_t project_id, std::string_view review_id,
                         const std::optional<StoreReply>& reply);
StorageResult<std::optional<ReviewSyncRow>> read_review_sync(Connection& conn,
                                                             std::int64_t project_id);
// Replaces all four values (a caller keeping the last full read passes it again).
Status save_review_sync(Connection& conn, std::int64_t project_id, UtcTime synced_at,
                        std::optional<UtcTime> full_at, bool ok,
                        const std::optional<std::string>& message);

}  // namespace vorlaquin::storage
