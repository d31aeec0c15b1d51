// Stored listings: per project and store locale the last known text of the project's store
// listing (`listings`), where it came from and when it was fetched. Project set-up, listing
// refreshes and publishing write it; the optimizer, the audit and several views read it.
//
// Operations take the connection the caller holds. Locales are compared exactly (case matters).
// Failures: InvalidInput "listing locale must not be empty", NotFound "listing {locale} not found"
// when an upserted row cannot be read back, a constraint `Database` error for an unknown project,
// and `Database` for everything else (including a stored source word this program does not know).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

// `console`: read from the developer console; `public`: read from the public store page.
enum class ListingSource { console, public_page };

template <>
struct EnumText<ListingSource> {
    static constexpr std::array<std::string_view, 2> words{"console", "public"};
    static constexpr std::string_view unknown = "unknown ListingSource value '{}'";
};

// The copy of one locale as a store or the owner gives it.
struct ListingCopy {
    std::string locale;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> keywords;
    std::optional<std::string> short_description;
    std::optional<std::string> description;
    std::optional<std::string> promotional_text;
};

struct StoredListing {
    std::int64_t project_id = 0;
    std::string locale;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> keywords;
    std::optional<std::string> short_description;
    std::optional<std::string> description;
    std::optional<std::string> promotional_text;
    ListingSource source = ListingSource::public_page;
    UtcTime fetched_at;

    bool operator==(const StoredListing&) const = default;
};

inline constexpr std::string_view listing_columns =
    "project_id, locale, title, subtitle, keywords, short_description, description, "
    "promotional_text, source, fetched_at";

StorageResult<StoredListing> listing_from_row(const Row& row, int first = 0);

// The locale is used exactly as given.
StorageResult<std::optional<StoredListing>> read_listing(Connection& conn, std::int64_t project_id,
                                                         std::string_view locale);
// Every listing of the project by locale (plain text order).
StorageResult<std::vector<StoredListing>> read_project_listings(Connection& conn,
                                                                std::int64_t project_id);
// Stores the copy under the trimmed locale, replacing every text (absent ones become NULL), the
// source and the fetch time of an existing row; gives the stored row.
StorageResult<StoredListing> upsert_listing(Connection& conn, std::int64_t project_id,
                                            const ListingCopy& copy, ListingSource source,
                                            UtcTime fetched_at);

}  // namespace vorlaquin::storage
