// Completing a Google Play search result page with the details its search cards lack: the results
// that still need details (plan_completion) are fetched in batches of 10 through the details RPC,
// with the details pages as fallback, and every record obtained is filed in the caches. A result
// whose details cannot be obtained keeps its search card.
//
// One completion runs at a time per client (its completion lock); its batches run concurrently and
// the client's pacer spaces their requests. The calling thread blocks until the completion ends.
#pragma once

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::store_google {

inline constexpr std::size_t kDetailsBatchSize = 10;

// A copy of `serp` with its missing results completed and its counters updated. The errors are Http
// carrying the kit's Blocked (the store refuses: the other batches are cancelled) and, after a
// stop, Http Transport "request cancelled" (every batch is cancelled); either way what was fetched
// so far stays cached.
Result<Serp, PlayStoreError> play_details_batch(const PlayStoreClient& client, const Serp& serp,
                                                std::string_view language,
                                                std::stop_token stop = {});

struct RpcDetailsBatch {
    std::map<std::string, PlayDetails> records;
    std::uint64_t skipped = 0;  // replies without a usable record
};
// One details RPC exchange for `ids` (tagged 1, 2, ... in order); every record is filed in the
// caches under (its app id, country, language).
Result<RpcDetailsBatch, PlayStoreError> fetch_details_rpc_batch(const PlayStoreClient& client,
                                                                const std::vector<std::string>& ids,
                                                                std::string_view country,
                                                                std::string_view language,
                                                                std::stop_token stop = {});

// The details pages of `ids`, one after another, each record filed in the caches. A page that
// fails is logged and skipped; Blocked ends the call with that error. `stop` also ends the request
// in flight; `no_more` only keeps the next one from being sent, so a page already asked for is
// still read and kept.
Result<std::map<std::string, PlayDetails>, PlayStoreError> fetch_details_pages(
    const PlayStoreClient& client, const std::vector<std::string>& ids, std::string_view country,
    std::string_view language, std::stop_token stop = {}, std::stop_token no_more = {});

}  // namespace vorlaquin::store_google
