// The popularity readings repository: real search popularity as the popularity sources report it
// (`popularity`, one latest reading per store, country, phrase and source, never blended with
// estimates), the phrases a source left out of its latest fetch (`popularity_unreported`) and the
// fetch log per market and source (`popularity_fetches`).
//
// A reading is current while `superseded_at` is NULL. When a source stops reporting a phrase (Apple
// Ads reports only terms above a popularity floor) its last reading stays, marked superseded with
// the time of the fetch that left it out; readers of current values skip it.
//
// Operations take the connection the caller holds. Countries go through `validate_country`,
// phrases are trimmed (their case kept; lookups ignore ASCII case). Multi-row writes run inside
// `run_atomic`: an error leaves nothing of the call behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

struct PopularityReading {
    Store store = Store::apple;
    std::string country;
    std::string phrase;
    PopularitySource source = PopularitySource::apple_ads;
    std::uint8_t score = 0;  // 0..100
    double raw = 0;          // the source's own figure
    UtcTime fetched_at;

    bool operator==(const PopularityReading&) const = default;
};

inline constexpr std::string_view popularity_columns =
    "store, country, phrase, source, score, raw, fetched_at";

StorageResult<PopularityReading> popularity_reading_from_row(const Row& row, int first = 0);

// A row of two texts: a country and a lower-cased phrase (reads of unreported terms joined to a
// project's tracked terms).
StorageResult<std::pair<std::string, std::string>> country_phrase_from_row(const Row& row,
                                                                           int first = 0);

// The outcome of one fetch for one market and source.
struct PopularityFetchResult {
    Store store = Store::apple;
    std::string country;
    PopularitySource source = PopularitySource::apple_ads;
    UtcTime fetched_at;
    std::vector<PopularityReading> readings;
    std::vector<std::string> unreported;  // asked for and not reported
};

// One fetch log row with a summary of the market's measured readings: current readings of the
// market and source whose score is their raw figure rounded (within 0.5).
struct PopularityFetchStats {
    std::string country;
    std::uint32_t asked = 0;
    std::uint32_t reported = 0;
    std::uint32_t measured = 0;
    std::optional<std::uint8_t> lowest_measured_score;
    UtcTime fetched_at;

    bool operator==(const PopularityFetchStats&) const = default;
};

// Upserts each reading (making it current) inside one savepoint; gives the number written.
// InvalidInput "popularity score must be 0..=100", "popularity raw value must be finite",
// "phrase must not be empty" or the country error.
StorageResult<std::size_t> save_popularity(Connection& conn,
                                           const std::vector<PopularityReading>& readings);
Status upsert_popularity_reading(Connection& conn, const PopularityReading& reading);
// Stores the readings (clearing their omissions), supersedes the current readings of the
// unreported phrases and records their omission, and logs the fetch: all or nothing.
Status record_popularity_fetch(Connection& conn, const PopularityFetchResult& fetch);

// Current readings of one phrase, at most one per source, ordered by source.
StorageResult<std::vector<PopularityReading>> read_current_popularity(Connection& conn, Store store,
                                                                      std::string_view country,
                                                                      std::string_view phrase);
// Current readings of one source, by store, country, phrase.
StorageResult<std::vector<PopularityReading>> list_current_popularity_of_source(
    Connection& conn, PopularitySource source);
// Whether Apple Ads left the phrase out of its latest fetch of the market.
StorageResult<bool> read_apple_ads_unreported(Connection& conn, Store store,
                                              std::string_view country, std::string_view phrase);
// The fetch log of a store and source, by country.
StorageResult<std::vector<PopularityFetchStats>> list_popularity_fetches(Connection& conn,
                                                                         Store store,
                                                                         PopularitySource source);
// Forgets the source's omissions and fetch log (two deletes, no savepoint).
Status clear_popularity_source_log(Connection& conn, PopularitySource source);
// Deletes every reading of the source.
Status delete_popularity_source(Connection& conn, PopularitySource source);

}  // namespace vorlaquin::storage
