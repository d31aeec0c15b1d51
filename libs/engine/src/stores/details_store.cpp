#include "vorlaquin/engine/stores/details_store.hpp"

#include <set>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/storage/app_cache.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using storage::StorageResult;

constexpr std::string_view kTarget = "engine::details_store";

// Runs `step` under the database lock; the lock is released when this returns, so the caller logs
// a failure without holding it.
template <class F>
auto locked(const storage::DbHandle& db, F&& step) -> std::invoke_result_t<F&, Connection&> {
    auto guard = db.writer->lock();
    if (!guard) return unexpected(std::move(guard).error());
    return step(**guard);
}

void warn(std::string_view message, const storage::StorageError& error) {
    log_event(LogLevel::warn, kTarget, message, {{"error", error.message()}});
}

}  // namespace

std::vector<store_google::CachedDetails> DetailsStore::get(const std::vector<std::string>& ids,
                                                           UtcTime since) {
    auto rows =
        locked(db_, [&](Connection& conn) { return storage::read_app_details(conn, ids, since); });
    if (!rows) {
        warn("app cache read failed", rows.error());
        return {};
    }
    std::vector<store_google::CachedDetails> out;
    out.reserve(rows->size());
    for (auto& row : *rows) {
        out.push_back({row.installs, std::move(row.app_id), std::move(row.developer),
                       std::move(row.icon_url), std::move(row.genre), row.rating, row.rating_count,
                       row.fetched_at});
    }
    return out;
}

std::vector<store_google::CachedText> DetailsStore::get_text(const std::vector<std::string>& ids,
                                                             const std::string& language,
                                                             UtcTime since) {
    auto rows = locked(
        db_, [&](Connection& conn) { return storage::read_app_texts(conn, ids, language, since); });
    if (!rows) {
        warn("app cache text read failed", rows.error());
        return {};
    }
    std::vector<store_google::CachedText> out;
    out.reserve(rows->size());
    for (auto& row : *rows) {
        out.push_back({std::move(row.app_id), std::move(row.language), std::move(row.name),
                       std::move(row.short_description), row.fetched_at});
    }
    return out;
}

void DetailsStore::put(const store_google::CachedDetails& details,
                       const store_google::CachedText& text) {
    const storage::CachedAppDetails row{Store::google,        details.app_id,   details.developer,
                                        details.icon_url,     details.genre,    details.rating,
                                        details.rating_count, details.installs, details.fetched_at};
    const storage::CachedAppText text_row{Store::google,          text.app_id,
                                          text.language,          text.name,
                                          text.short_description, text.fetched_at};
    auto written = locked(
        db_, [&](Connection& conn) { return storage::put_app_details(conn, row, text_row); });
    if (!written) {
        log_event(LogLevel::warn, kTarget, "app cache write failed",
                  {{"package", details.app_id}, {"error", written.error().message()}});
    }
}

std::vector<AppSummary> DetailsStore::seen_apps(const std::string& country,
                                                const std::vector<std::string>& ids,
                                                UtcTime since) {
    if (ids.empty()) return {};
    auto found = locked(db_, [&](Connection& conn) {
        return storage::list_recent_app_summaries(conn, Store::apple, country, since, ids);
    });
    if (!found) {
        warn("seen-apps read failed", found.error());
        return {};
    }
    // Newest search first: the first record of an app is the one to keep.
    std::vector<AppSummary> out;
    std::set<std::string> taken;
    for (auto& app : *found) {
        if (taken.insert(app.id).second) out.push_back(std::move(app));
    }
    return out;
}

}  // namespace vorlaquin::engine
