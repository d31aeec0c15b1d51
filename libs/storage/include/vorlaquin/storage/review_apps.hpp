// The pick list of the review insights page: per store, at most 50 apps (any app of the store, as
// the store search showed it) whose public reviews the owner reads and groups. The list order is
// the time each app was first added.
//
// Operations run on the writer connection the caller holds. Failures: InvalidInput "a saved app
// needs an id and a name" and "at most 50 apps can be saved per store; remove one first" (nothing
// written); `Database` for statement failures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

inline constexpr std::int64_t review_apps_per_store = 50;

struct ReviewAppRow {
    std::string app_id;
    std::string name;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    UtcTime added_at;

    bool operator==(const ReviewAppRow&) const = default;
};

inline constexpr std::string_view review_app_columns =
    "app_id, name, developer, icon_url, added_at";

StorageResult<ReviewAppRow> review_app_from_row(const Row& row, int first = 0);

// By first added, then app id.
StorageResult<std::vector<ReviewAppRow>> list_review_apps(Connection& conn, Store store);
// Adds the app, or refreshes the name, developer and icon of a listed one (which keeps its place
// and passes the limit). Texts are trimmed and cut to 256 characters.
Status add_review_app(Connection& conn, Store store, std::string_view app_id, std::string_view name,
                      const std::optional<std::string>& developer,
                      const std::optional<std::string>& icon_url, UtcTime now);
// Rows deleted (the id is trimmed); the remove command reports 0 as "saved app {id} not found".
StorageResult<std::int64_t> delete_review_app(Connection& conn, Store store,
                                              std::string_view app_id);

}  // namespace vorlaquin::storage
