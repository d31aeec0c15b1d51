// The details store: the engine's side of the two look-ups through which the public store clients
// keep what they learn about apps in the database, so that it survives restarts and is shared with
// the rank checks.
//
// - As the Google Play client's `DetailsCache` it reads and writes `app_cache` and
//   `app_cache_text` (store "google").
// - As the App Store client's `SeenApps` source it finds apps in the App Store search results that
//   the rank checks stored (`serp_snapshots.top`) for one country since a given time.
//
// Neither side ever fails towards the client: every database problem (a poisoned lock included)
// is logged as a warning (target `engine::details_store`) after the lock is released; a read then
// gives an empty list and a write is dropped, so the client falls back to the network.
//
// Holds a clone of the engine's database handle and no state of its own; every operation takes the
// engine's one database lock for its query or write only. Safe to call from any thread.
#pragma once

#include <string>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/storage/db_handle.hpp"
#include "vorlaquin/store-apple/lookup.hpp"
#include "vorlaquin/store-google/cache.hpp"

namespace vorlaquin::engine {

class DetailsStore final : public store_google::DetailsCache, public store_apple::SeenAppsSource {
  public:
    explicit DetailsStore(storage::DbHandle db) : db_(std::move(db)) {}

    // The Google Play rows of the ids fetched at or after `since`, in no particular order.
    std::vector<store_google::CachedDetails> get(const std::vector<std::string>& ids,
                                                 UtcTime since) override;
    // The Google Play text rows of the ids in `language` fetched at or after `since`.
    std::vector<store_google::CachedText> get_text(const std::vector<std::string>& ids,
                                                   const std::string& language,
                                                   UtcTime since) override;
    // Stores both rows for Google Play in one savepoint, each replacing the row with its key; a
    // failed write leaves neither row.
    void put(const store_google::CachedDetails& details,
             const store_google::CachedText& text) override;

    // The App Store apps among `ids` that stored App Store searches of `country` checked at or
    // after `since` show: each once, with its record from the newest such search (ties: the
    // higher snapshot id). An empty id list gives an empty list without touching the database.
    std::vector<AppSummary> seen_apps(const std::string& country,
                                      const std::vector<std::string>& ids, UtcTime since) override;

  private:
    storage::DbHandle db_;
};

}  // namespace vorlaquin::engine
