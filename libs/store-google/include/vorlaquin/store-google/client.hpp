// The Google Play client: the one object through which the program reads public Google Play data
// (the batch RPC endpoint, the search and details pages), with its pacer and its caches.
//
// Every request goes through netkit's send_paced with the client's Pacer and is_block_page as the
// refusal test; a throttle or a refusal comes back as the kit's Blocked error inside
// PlayStoreError::Http and is never answered with another request. The base URL comes from
// PlayStoreConfig, so tests point the client at a fake server.
//
// Copies of a client share its pacer, caches and completion lock; every member and operation is
// safe to call from any thread. Operations block the calling (worker) thread while they send; those
// that take a stop token (a job's cancellation, the engine's shutdown) end within moments of a stop
// with Http Transport "request cancelled".
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/pacer.hpp"
#include "vorlaquin/store-google/cache.hpp"
#include "vorlaquin/store-google/errors.hpp"
#include "vorlaquin/store-google/links.hpp"
#include "vorlaquin/store-google/page_data.hpp"

namespace vorlaquin::store_google {

// Google Play's pacing: 2 requests in flight at most, 0.5 s apart at first, narrowing to 0.15 s
// after long runs of success and widening up to 2 s when the store refuses.
netkit::PacerConfig play_pacing();

struct PlayStoreConfig {
    std::string base_url{kPlayWebBase};  // trailing "/" characters are ignored
    netkit::Duration record_max_age{86'400'000};
    netkit::Duration details_max_age{604'800'000};
    netkit::PacerConfig pacing = play_pacing();
    std::uint64_t details_depth = 30;     // leading search results a completion considers
    std::uint64_t cache_capacity = 5000;  // each in-memory cache; 0 is used as 1
    bool use_rpc = true;                  // off: search and completion read the pages only
};

class PlayStoreClient {
  public:
    const PlayStoreConfig& config() const { return config_; }
    const netkit::HttpClient& http() const { return http_; }
    netkit::Pacer& pacer() const { return *pacer_; }
    const std::shared_ptr<netkit::Pacer>& shared_pacer() const { return pacer_; }
    RecordCache& record_cache() const;
    DetailsStore& details_store() const;
    // Held by a details completion for its whole run: one completion at a time per client.
    std::mutex& completion_lock() const;

    // The base URL without its trailing "/" characters, followed by `path`.
    std::string url(std::string_view path) const;
    // A paced send with the block-page test: a 2xx response or the kit's error.
    Result<netkit::HttpResponse, netkit::NetError> send(const netkit::RequestSpec& spec,
                                                        std::stop_token stop = {}) const;

    struct Shared;

  private:
    PlayStoreClient(PlayStoreConfig config, netkit::HttpClient http,
                    std::shared_ptr<netkit::Pacer> pacer, std::shared_ptr<DetailsCache> persistent);
    friend PlayStoreClient new_store_google_client(netkit::HttpClient http, PlayStoreConfig config,
                                                   std::shared_ptr<netkit::Pacer> pacer,
                                                   std::shared_ptr<DetailsCache> persistent);

    PlayStoreConfig config_;
    netkit::HttpClient http_;
    std::shared_ptr<netkit::Pacer> pacer_;
    std::shared_ptr<Shared> shared_;
};

// A client over `pacer` (shared with the client it was taken from) and, when given, the engine's
// persistent details cache. Caches start empty, on the HTTP client's clock.
PlayStoreClient new_store_google_client(netkit::HttpClient http, PlayStoreConfig config,
                                        std::shared_ptr<netkit::Pacer> pacer,
                                        std::shared_ptr<DetailsCache> persistent = nullptr);
// The start-up client: `config` (the defaults unless the start-up overrides the base URL), a new
// pacer from its pacing settings, and no persistent cache.
PlayStoreClient default_store_google_client(netkit::HttpClient http, PlayStoreConfig config = {});

// One Google Play search result page with its details counters.
struct Serp {
    std::string phrase;   // the term exactly as given
    std::string country;  // trimmed and lower-cased
    Store store = Store::google;
    std::vector<std::string> result_ids;  // every result's app id, in rank order
    std::vector<AppSummary> results;      // merged with the cached details
    Day day{};                            // the local calendar date of checked_at
    UtcTime checked_at{};
    std::uint32_t details_cached = 0;   // results whose needed details all came from the caches
    std::uint32_t details_skipped = 0;  // results that need no details
    std::uint32_t details_missing = 0;  // results whose details are still to be fetched
    std::uint32_t details_fetched = 0;  // apps fetched by the last completion
    std::uint32_t details_failed = 0;   // results kept with their search card by the completion
};

// Countries are trimmed and lower-cased (sent upper-cased as gl); languages are used as given.

// One app's details: the record cache while fresh (1 day), else its details page (then cached).
// NotFound when the page answers 404.
Result<PlayDetails, PlayStoreError> play_app_details(const PlayStoreClient& client,
                                                     std::string_view app_id,
                                                     std::string_view country,
                                                     std::string_view language,
                                                     std::stop_token stop = {});

// The apps Google Play shows for a term (the batch RPC first, the search page when the RPC refuses,
// fails or finds nothing), planned for completion against the caches. A Blocked RPC fails at once.
Result<Serp, PlayStoreError> play_search(const PlayStoreClient& client, std::string_view country,
                                         std::string_view language, std::string_view term,
                                         std::stop_token stop = {});

// The details page of one app, without any cache. `country` is already trimmed and lower-cased.
Result<PlayDetails, PlayStoreError> fetch_details_page(const PlayStoreClient& client,
                                                       std::string_view app_id,
                                                       std::string_view country,
                                                       std::string_view language,
                                                       std::stop_token stop = {});

// The ordered search results for a term, RPC first with the page as fallback. `country` is already
// trimmed and lower-cased.
Result<std::vector<AppSummary>, PlayStoreError> search_apps(const PlayStoreClient& client,
                                                            std::string_view country,
                                                            std::string_view language,
                                                            std::string_view term,
                                                            std::stop_token stop = {});

// The country as it travels in `gl`: ASCII a-z upper-cased, nothing else changed.
std::string wire_country(std::string_view country);

}  // namespace vorlaquin::store_google
