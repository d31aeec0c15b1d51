// The store analytics sweep: queues one `analytics_sync` job for each of the owner's
// console-linked projects whose store analytics are due, stalest first.
//
// A project is a candidate when it is the owner's own, has a store app id and a linked console
// account that still resolves (a Google Play project also needs a connected reports bucket). It is
// due 20 hours after a sync, 6 hours after a failed one ("error"), and at once when it was never
// synced. A project whose sync job is already queued or running is not queued again.
//
// The sweep only reads state and queues jobs; it never talks to a store. Synchronous and
// blocking: each database step takes the engine's database lock for itself. Any thread.
#pragma once

#include <chrono>
#include <cstdint>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::chrono::seconds kAnalyticsSyncInterval{72'000};
inline constexpr std::chrono::seconds kAnalyticsRetryInterval{21'600};

// The number of jobs newly queued. A failed project or bucket read, or a failed insert, ends the
// sweep with its error; jobs queued before stay queued.
ApiResult<std::uint32_t> analytics_sweep(Engine& engine);

}  // namespace vorlaquin::engine
