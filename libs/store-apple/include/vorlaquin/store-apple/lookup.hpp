// App Store lookup by id: a one-day in-memory cache (which also remembers ids Apple does not
// know), the apps recently seen in the program's own stored search results, then Apple's lookup
// service in batches. One lookup runs at a time per client (the lookup gate); the cache has its own
// short lock, never held across a request. A stop (the job's cancellation, the engine's shutdown)
// abandons a lookup at once, whether it waits for the gate or for Apple, and frees the gate. The
// facts lookup (`lookup_app_facts`) asks the service directly, since its answers must be current.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-apple/itunes.hpp"

namespace vorlaquin::store_apple {

// Implemented by the engine over its stored search results. Never fails (a storage failure is
// logged there and gives an empty list).
class SeenAppsSource {
  public:
    virtual ~SeenAppsSource() = default;
    // App Store apps with these ids that stored searches of `country` taken at or after `cutoff`
    // show, newest first, one per id.
    virtual std::vector<AppSummary> seen_apps(const std::string& country,
                                              const std::vector<std::string>& ids,
                                              UtcTime cutoff) = 0;
};

class LookupCache {
  public:
    // An entry is fresh while younger than `ttl` on the clock's monotonic time.
    LookupCache(std::uint64_t capacity, netkit::Duration ttl, std::shared_ptr<Clock> clock);
    ~LookupCache();

    struct Hit {
        std::optional<AppSummary> app;  // nullopt: Apple has no app with this id
    };
    // A fresh entry (marked used); a stale one is removed and gives nullopt.
    std::optional<Hit> probe(const std::string& country, const std::string& id);
    // Stores (or replaces) an entry; evicts the least recently used while over capacity.
    void put(const std::string& country, const std::string& id, std::optional<AppSummary> app);
    std::size_t size() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Stores each app as a fresh entry under (country, its id). `country` must be normalized.
void remember_apps(LookupCache& cache, const std::string& country,
                   const std::map<std::string, AppSummary>& apps);

// The apps of the ids, in the order of the normalized ids; ids without an app are left out.
Result<std::vector<AppSummary>, AppStoreError> lookup_apps(const AppStoreClient& client,
                                                           std::string_view country,
                                                           const std::vector<std::string>& ids,
                                                           std::stop_token stop = {});

// The public facts (release dates, version, price, rating count) of the ids, straight from the
// lookup service: no cache, one request per lookup batch, in order. Results come in the order of
// the service's answers; ids it does not know are absent. Any failing request or unreadable answer
// fails the whole call.
Result<std::vector<LookupFacts>, AppStoreError> lookup_app_facts(
    const AppStoreClient& client, std::string_view country, const std::vector<std::string>& ids,
    std::stop_token stop = {});

}  // namespace vorlaquin::store_apple
