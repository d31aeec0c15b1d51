// Listing changes: a rival app's public name or subtitle found changed when its listing was read
// again. The changes of all projects form one feed with a read state.
//
// Operations run on the connection the caller holds; failures are StorageError `Database` (the
// table refuses a field other than "title" and "subtitle").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage {

struct ListingChange {
    std::int64_t id = 0;
    std::int64_t project_id = 0;
    std::string locale;
    std::string field;  // "title" or "subtitle"
    std::optional<std::string> old_value;
    std::optional<std::string> new_value;
    UtcTime created_at;
    std::optional<UtcTime> seen_at;  // none while unread

    bool operator==(const ListingChange&) const = default;
};

inline constexpr std::string_view listing_change_columns =
    "id, project_id, locale, field, old_value, new_value, created_at, seen_at";

StorageResult<ListingChange> listing_change_from_row(const Row& row, int first = 0);

// Gives the new row's id; the change starts unread.
StorageResult<std::int64_t> insert_listing_change(Connection& conn, std::int64_t project_id,
                                                  std::string_view locale, std::string_view field,
                                                  const std::optional<std::string>& old_value,
                                                  const std::optional<std::string>& new_value,
                                                  UtcTime created_at);
// The newest changes of every project, newest first (the higher id first within a millisecond).
StorageResult<std::vector<ListingChange>> list_recent_listing_changes(Connection& conn,
                                                                      std::uint32_t limit);
// Stamps every unread change; changes already read keep their first read time.
Status mark_listing_changes_seen(Connection& conn, UtcTime seen_at);

}  // namespace vorlaquin::storage
