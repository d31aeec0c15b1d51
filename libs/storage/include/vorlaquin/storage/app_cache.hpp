// The app cache: store-app details that are expensive to fetch (Google Play detail pages), kept so
// that later lookups reuse them across markets, phrases and restarts. The language-independent
// signals of an app are kept once per app (`app_cache`), its name and short description once per
// app and language (`app_cache_text`).
//
// The repository never judges freshness: each read takes the oldest fetch time the caller accepts
// (a row fetched exactly then is returned), and the daily maintenance prunes by age. Reads look
// only at Google Play rows. Runs on the connection the caller holds. Failures: InvalidInput
// "app id is required", "installs out of range", "rating count out of range", "language is
// required" (nothing written); `Database` otherwise, including a row that cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct CachedAppDetails {
    Store store = Store::google;
    std::string app_id;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    std::optional<std::string> genre;
    std::optional<float> rating;
    std::uint64_t rating_count = 0;
    std::optional<std::uint64_t> installs;
    UtcTime fetched_at;

    bool operator==(const CachedAppDetails&) const = default;
};

struct CachedAppText {
    Store store = Store::google;
    std::string app_id;
    std::string language;  // stored normalized
    std::string name;
    std::optional<std::string> short_description;
    UtcTime fetched_at;

    bool operator==(const CachedAppText&) const = default;
};

// The most ids one read statement binds; longer lists are read in chunks of this size.
inline constexpr std::size_t app_cache_chunk = 400;

// Trimmed, A-Z lower-cased, other characters unchanged; empty: InvalidInput "language is required".
StorageResult<std::string> normalize_language(std::string_view language);
// "?k, ?k+1, ..." with n entries ("" for n = 0).
std::string numbered_placeholders(std::size_t count, std::size_t first);

// Writes the details row and the text row together or not at all (each row keyed by its own
// record's store and app id); every column of an existing row is replaced.
Status put_app_details(Connection& conn, const CachedAppDetails& details,
                       const CachedAppText& text);
// The Google Play rows of these ids fetched at or after `fresh_since`; ids without such a row are
// missing from the result. Chunks keep the given order; rows within a chunk come unordered.
StorageResult<std::vector<CachedAppDetails>> read_app_details(Connection& conn,
                                                              const std::vector<std::string>& ids,
                                                              UtcTime fresh_since);
// The same for the texts in one language (normalized first, also for an empty id list).
StorageResult<std::vector<CachedAppText>> read_app_texts(Connection& conn,
                                                         const std::vector<std::string>& ids,
                                                         std::string_view language,
                                                         UtcTime fresh_since);
// Deletes the rows of both tables fetched before `cutoff`, together; gives the number deleted.
StorageResult<std::int64_t> prune_app_cache(Connection& conn, UtcTime cutoff);

}  // namespace vorlaquin::storage
