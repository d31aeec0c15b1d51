#include "vorlaquin/storage/app_cache.hpp"

#include <algorithm>
#include <span>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view upsert_details_sql =
    "INSERT INTO app_cache (store, app_id, developer, icon_url, genre, rating, "
    "rating_count, installs, fetched_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
    "ON CONFLICT (store, app_id) DO UPDATE SET "
    "developer = excluded.developer, icon_url = excluded.icon_url, "
    "genre = excluded.genre, rating = excluded.rating, "
    "rating_count = excluded.rating_count, installs = excluded.installs, "
    "fetched_at = excluded.fetched_at";

constexpr std::string_view upsert_text_sql =
    "INSERT INTO app_cache_text (store, app_id, language, name, short_description, "
    "fetched_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT (store, app_id, language) DO UPDATE SET "
    "name = excluded.name, short_description = excluded.short_description, "
    "fetched_at = excluded.fetched_at";

constexpr std::string_view details_select =
    "SELECT store, app_id, developer, icon_url, genre, rating, rating_count, "
    "installs, fetched_at "
    "FROM app_cache WHERE store = ?1 AND fetched_at >= ?2 AND app_id IN (";
constexpr std::string_view texts_select =
    "SELECT store, app_id, language, name, short_description, fetched_at "
    "FROM app_cache_text "
    "WHERE store = ?1 AND language = ?2 AND fetched_at >= ?3 AND app_id IN (";

constexpr std::string_view prune_details_sql = "DELETE FROM app_cache WHERE fetched_at < ?1";
constexpr std::string_view prune_texts_sql = "DELETE FROM app_cache_text WHERE fetched_at < ?1";

// The cache serves the Google Play client only, whatever store a row was written with.
constexpr Store read_store = Store::google;

constexpr std::string_view out_of_range = "{} out of range";
constexpr auto max_signed = static_cast<std::uint64_t>(INT64_MAX);

Status require_app_id(std::string_view app_id) {
    if (trim_unicode(app_id).empty()) {
        return unexpected(StorageError::invalid_input("app id is required"));
    }
    return {};
}

Status check_details(const CachedAppDetails& d) {
    VQ_TRY(require_app_id(d.app_id));
    if (d.installs && *d.installs > max_signed) {
        return unexpected(StorageError::invalid_input(fill_message(out_of_range, "installs")));
    }
    if (d.rating_count > max_signed) {
        return unexpected(StorageError::invalid_input(fill_message(out_of_range, "rating count")));
    }
    return {};
}

StorageResult<CachedAppDetails> details_from_row(const Row& row) {
    CachedAppDetails d;
    std::optional<double> rating;
    std::int64_t rating_count = 0;
    std::optional<std::int64_t> installs;
    VQ_TRY(row.read(0, d.store, d.app_id, d.developer, d.icon_url, d.genre, rating, rating_count,
                    installs, d.fetched_at));
    if (rating) d.rating = static_cast<float>(*rating);
    d.rating_count = rating_count < 1 ? 0 : static_cast<std::uint64_t>(rating_count);
    if (installs && *installs >= 0) d.installs = static_cast<std::uint64_t>(*installs);
    return d;
}

StorageResult<CachedAppText> text_from_row(const Row& row) {
    CachedAppText t;
    VQ_TRY(row.read(0, t.store, t.app_id, t.language, t.name, t.short_description, t.fetched_at));
    return t;
}

// Runs `chunk_sql` (text ending in "IN (") once per chunk of at most `app_cache_chunk` ids, the
// ids bound after `fixed` leading parameters, and appends every row read by `reader`.
template <class T, class Reader, class... Fixed>
StorageResult<std::vector<T>> read_in_chunks(Connection& conn, std::string_view chunk_sql,
                                             const std::vector<std::string>& ids, Reader reader,
                                             const Fixed&... fixed) {
    constexpr std::size_t fixed_count = sizeof...(Fixed);
    std::vector<T> out;
    for (std::size_t start = 0; start < ids.size(); start += app_cache_chunk) {
        const auto chunk =
            std::span(ids).subspan(start, std::min(app_cache_chunk, ids.size() - start));
        const std::string sql =
            std::string(chunk_sql) + numbered_placeholders(chunk.size(), fixed_count + 1) + ")";
        auto st = VQ_TRY(conn.cached(sql));
        int index = 1;
        Status bound;
        (void)((bound = bind_param(st, index++, fixed), bound.has_value()) && ...);
        VQ_TRY(std::move(bound));
        for (const auto& id : chunk) VQ_TRY(bind_param(st, index++, id));
        while (VQ_TRY(st.step())) out.push_back(VQ_TRY(reader(st.row())));
    }
    return out;
}

}  // namespace

StorageResult<std::string> normalize_language(std::string_view language) {
    auto normalized = ascii_lower(trim_unicode(language));
    if (normalized.empty()) return unexpected(StorageError::invalid_input("language is required"));
    return normalized;
}

std::string numbered_placeholders(std::size_t count, std::size_t first) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ", ";
        out += '?';
        out += std::to_string(first + i);
    }
    return out;
}

Status put_app_details(Connection& conn, const CachedAppDetails& details,
                       const CachedAppText& text) {
    return run_atomic(conn, [&](Connection& c) -> Status {
        VQ_TRY(check_details(details));
        const std::optional<double> rating =
            details.rating ? std::optional<double>(*details.rating) : std::nullopt;
        VQ_TRY(execute(c, upsert_details_sql, details.store, details.app_id, details.developer,
                       details.icon_url, details.genre, rating, details.rating_count,
                       details.installs, details.fetched_at));
        VQ_TRY(require_app_id(text.app_id));
        const auto language = VQ_TRY(normalize_language(text.language));
        VQ_TRY(execute(c, upsert_text_sql, text.store, text.app_id, language, text.name,
                       text.short_description, text.fetched_at));
        return {};
    });
}

StorageResult<std::vector<CachedAppDetails>> read_app_details(Connection& conn,
                                                              const std::vector<std::string>& ids,
                                                              UtcTime fresh_since) {
    return read_in_chunks<CachedAppDetails>(conn, details_select, ids, details_from_row, read_store,
                                            fresh_since);
}

StorageResult<std::vector<CachedAppText>> read_app_texts(Connection& conn,
                                                         const std::vector<std::string>& ids,
                                                         std::string_view language,
                                                         UtcTime fresh_since) {
    const auto normalized = VQ_TRY(normalize_language(language));
    return read_in_chunks<CachedAppText>(conn, texts_select, ids, text_from_row, read_store,
                                         normalized, fresh_since);
}

StorageResult<std::int64_t> prune_app_cache(Connection& conn, UtcTime cutoff) {
    return run_atomic(conn, [&](Connection& c) -> StorageResult<std::int64_t> {
        const auto details = VQ_TRY(execute(c, prune_details_sql, cutoff));
        const auto texts = VQ_TRY(execute(c, prune_texts_sql, cutoff));
        return details + texts;
    });
}

}  // namespace vorlaquin::storage
