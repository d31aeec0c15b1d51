// The state clones of an AppStoreClient share. Private to the library.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-apple/lookup.hpp"

namespace vorlaquin::store_apple {

// One lookup at a time per client. A caller waiting for its turn leaves as soon as its stop is
// requested, so a stopped job never queues behind a slow lookup.
class LookupGate {
  public:
    // True once the caller holds the gate; false (not held) when `stop` was requested first.
    bool enter(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!free_.wait(lock, stop, [&] { return !busy_; })) return false;
        busy_ = true;
        return true;
    }
    void leave() {
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        free_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable_any free_;
    bool busy_ = false;
};

struct AppStoreClient::Shared {
    Shared(std::uint64_t capacity, std::shared_ptr<Clock> clock)
        : cache(capacity, netkit::Duration{86'400'000}, std::move(clock)) {}

    LookupCache cache;
    LookupGate lookup_gate;
    mutable std::mutex seen_mutex;
    std::shared_ptr<SeenAppsSource> seen_apps;
};

}  // namespace vorlaquin::store_apple
