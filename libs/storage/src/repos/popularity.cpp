#include "vorlaquin/storage/popularity.hpp"

#include <cmath>
#include <string>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view current = "superseded_at IS NULL";

const std::string upsert_sql =
    "INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)\n"
    "ON CONFLICT (store, country, phrase, source) DO UPDATE SET\n"
    "score = excluded.score, raw = excluded.raw, fetched_at = excluded.fetched_at,\n"
    "superseded_at = NULL";
const std::string current_of_phrase_sql =
    "SELECT " + std::string(popularity_columns) +
    " FROM popularity WHERE store = ?1 AND country = ?2 AND phrase = ?3 AND " +
    std::string(current) + "\nORDER BY source";
const std::string current_of_source_sql = "SELECT " + std::string(popularity_columns) +
                                          " FROM popularity WHERE source = ?1 AND " +
                                          std::string(current) + " ORDER BY store, country, phrase";
constexpr std::string_view unreported_exists_sql =
    "SELECT EXISTS (SELECT 1 FROM popularity_unreported\n"
    "WHERE store = ?1 AND country = ?2 AND phrase = ?3 AND source = ?4)";
constexpr std::string_view delete_unreported_sql =
    "DELETE FROM popularity_unreported WHERE store = ?1 AND country = ?2 AND phrase = ?3 AND "
    "source = ?4";
constexpr std::string_view supersede_sql =
    "UPDATE popularity SET superseded_at = ?5\n"
    "WHERE store = ?1 AND country = ?2 AND phrase = ?3 AND source = ?4 AND superseded_at IS NULL";
constexpr std::string_view record_unreported_sql =
    "INSERT INTO popularity_unreported (store, country, phrase, source, fetched_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5)\n"
    "ON CONFLICT (store, country, phrase, source) DO UPDATE SET fetched_at = excluded.fetched_at";
constexpr std::string_view log_fetch_sql =
    "INSERT INTO popularity_fetches (store, country, source, asked, reported, fetched_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)\n"
    "ON CONFLICT (store, country, source) DO UPDATE SET asked = excluded.asked,\n"
    "reported = excluded.reported, fetched_at = excluded.fetched_at";
constexpr std::string_view clear_unreported_sql =
    "DELETE FROM popularity_unreported WHERE source = ?1";
constexpr std::string_view clear_fetches_sql = "DELETE FROM popularity_fetches WHERE source = ?1";
constexpr std::string_view delete_source_sql = "DELETE FROM popularity WHERE source = ?1";

// A market's measured readings: current, with the score the raw figure rounded.
std::string measured_subquery(std::string_view aggregate) {
    return "(SELECT " + std::string(aggregate) +
           " FROM popularity po WHERE po.store = f.store AND po.country = f.country"
           " AND po.source = f.source AND abs(po.score - po.raw) < 0.5 AND po." +
           std::string(current) + ")";
}
const std::string fetches_sql = "SELECT f.country, f.asked, f.reported, " +
                                measured_subquery("count(*)") + ", " +
                                measured_subquery("min(po.score)") +
                                ", f.fetched_at FROM popularity_fetches f\n"
                                "WHERE f.store = ?1 AND f.source = ?2 ORDER BY f.country";

constexpr std::uint8_t max_score = 100;

std::uint32_t saturate_u32(std::size_t n) {
    return n > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(n);
}

StorageResult<PopularityReading> reading_reader(const Row& row) {
    return popularity_reading_from_row(row, 0);
}

}  // namespace

StorageResult<PopularityReading> popularity_reading_from_row(const Row& row, int first) {
    PopularityReading r;
    VQ_TRY(row.read(first, r.store, r.country, r.phrase, r.source, r.score, r.raw, r.fetched_at));
    return r;
}

StorageResult<std::pair<std::string, std::string>> country_phrase_from_row(const Row& row,
                                                                           int first) {
    std::pair<std::string, std::string> out;
    VQ_TRY(row.read(first, out.first, out.second));
    return out;
}

Status upsert_popularity_reading(Connection& conn, const PopularityReading& reading) {
    if (reading.score > max_score) {
        return unexpected(StorageError::invalid_input("popularity score must be 0..=100"));
    }
    if (!std::isfinite(reading.raw)) {
        return unexpected(StorageError::invalid_input("popularity raw value must be finite"));
    }
    const auto country = VQ_TRY(validate_country(reading.country));
    const auto phrase = trim_unicode(reading.phrase);
    if (phrase.empty()) return unexpected(empty_text_error("phrase"));
    VQ_TRY(execute_cached(conn, upsert_sql, reading.store, country, phrase, reading.source,
                          reading.score, reading.raw, reading.fetched_at));
    return {};
}

StorageResult<std::size_t> save_popularity(Connection& conn,
                                           const std::vector<PopularityReading>& readings) {
    return run_atomic(conn, [&](Connection& c) -> StorageResult<std::size_t> {
        for (const auto& reading : readings) VQ_TRY(upsert_popularity_reading(c, reading));
        return readings.size();
    });
}

Status record_popularity_fetch(Connection& conn, const PopularityFetchResult& fetch) {
    const auto country = VQ_TRY(validate_country(fetch.country));
    const std::int64_t fetched_at = datetime_to_ms(fetch.fetched_at);
    return run_atomic(conn, [&](Connection& c) -> Status {
        for (const auto& reading : fetch.readings) {
            VQ_TRY(upsert_popularity_reading(c, reading));
            VQ_TRY(execute_cached(c, delete_unreported_sql, fetch.store, country,
                                  trim_unicode(reading.phrase), fetch.source));
        }
        for (const auto& unreported : fetch.unreported) {
            const auto phrase = trim_unicode(unreported);
            if (phrase.empty()) continue;
            VQ_TRY(execute_cached(c, supersede_sql, fetch.store, country, phrase, fetch.source,
                                  fetched_at));
            VQ_TRY(execute_cached(c, record_unreported_sql, fetch.store, country, phrase,
                                  fetch.source, fetched_at));
        }
        VQ_TRY(execute(c, log_fetch_sql, fetch.store, country, fetch.source,
                       saturate_u32(fetch.readings.size() + fetch.unreported.size()),
                       saturate_u32(fetch.readings.size()), fetched_at));
        return {};
    });
}

StorageResult<std::vector<PopularityReading>> read_current_popularity(Connection& conn, Store store,
                                                                      std::string_view country,
                                                                      std::string_view phrase) {
    const auto code = VQ_TRY(validate_country(country));
    return query_list(conn, current_of_phrase_sql, reading_reader, store, code,
                      trim_unicode(phrase));
}

StorageResult<std::vector<PopularityReading>> list_current_popularity_of_source(
    Connection& conn, PopularitySource source) {
    return query_list(conn, current_of_source_sql, reading_reader, source);
}

StorageResult<bool> read_apple_ads_unreported(Connection& conn, Store store,
                                              std::string_view country, std::string_view phrase) {
    const auto code = VQ_TRY(validate_country(country));
    return query_one(conn, unreported_exists_sql, first_column<bool>, store, code,
                     trim_unicode(phrase), PopularitySource::apple_ads);
}

StorageResult<std::vector<PopularityFetchStats>> list_popularity_fetches(Connection& conn,
                                                                         Store store,
                                                                         PopularitySource source) {
    return query_list(
        conn, fetches_sql,
        [](const Row& row) -> StorageResult<PopularityFetchStats> {
            PopularityFetchStats s;
            VQ_TRY(row.read(0, s.country, s.asked, s.reported, s.measured, s.lowest_measured_score,
                            s.fetched_at));
            return s;
        },
        store, source);
}

Status clear_popularity_source_log(Connection& conn, PopularitySource source) {
    VQ_TRY(execute(conn, clear_unreported_sql, source));
    VQ_TRY(execute(conn, clear_fetches_sql, source));
    return {};
}

Status delete_popularity_source(Connection& conn, PopularitySource source) {
    VQ_TRY(execute(conn, delete_source_sql, source));
    return {};
}

}  // namespace vorlaquin::storage
