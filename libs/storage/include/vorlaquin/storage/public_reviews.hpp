// Public store reviews of any app (rivals and the owner's own), keyed by app and market rather than
// project: a country on the App Store, the reviewer language on Google Play. Each key keeps its
// 5000 newest reviews and the outcome of its last read; a failed read leaves earlier reviews.
//
// Operations run on the writer connection the caller holds. Failures: InvalidInput "public reviews
// need an app id and a market" for a blank app id or market or a market over 16 bytes (nothing
// written); `Database` for statement failures (a failed save leaves nothing of itself).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

inline constexpr std::int64_t public_reviews_kept = 5000;

struct PublicReviewKey {
    Store store = Store::apple;
    std::string app_id;
    std::string market;  // bound as given: markets differing in case are different keys
};

struct PublicReviewRow {
    std::string review_id;
    std::uint8_t rating = 1;
    std::optional<std::string> title;
    std::string body;
    std::optional<std::string> author;
    std::optional<std::string> app_version;
    UtcTime created_at;

    bool operator==(const PublicReviewRow&) const = default;
};

struct PublicReviewFetchRow {
    UtcTime fetched_at;
    bool ok = false;
    std::optional<std::string> message;

    bool operator==(const PublicReviewFetchRow&) const = default;
};

inline constexpr std::string_view public_review_columns =
    "review_id, rating, title, body, author, app_version, created_at";

StorageResult<PublicReviewRow> public_review_from_row(const Row& row, int first = 0);

// In one transaction: adds the reviews not stored yet (blank ids skipped; texts cut, ratings
// clamped to 1..5), trims the key to its 5000 newest, and records a successful read. A stored
// review is never updated. Gives the number of reviews added.
StorageResult<std::int64_t> save_public_reviews(Connection& conn, const PublicReviewKey& key,
                                                const std::vector<PublicReviewRow>& reviews,
                                                UtcTime now);
StorageResult<std::set<std::string>> list_public_review_ids(Connection& conn,
                                                            const PublicReviewKey& key);
// Newest first, then by review id.
StorageResult<std::vector<PublicReviewRow>> list_public_reviews(Connection& conn,
                                                                const PublicReviewKey& key);
// Records the outcome of the latest read (the message cut to 1000 characters).
Status save_public_review_fetch(Connection& conn, const PublicReviewKey& key, bool ok,
                                const std::optional<std::string>& message, UtcTime now);
StorageResult<std::optional<PublicReviewFetchRow>> read_public_review_fetch(
    Connection& conn, const PublicReviewKey& key);

}  // namespace vorlaquin::storage
