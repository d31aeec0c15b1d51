// The state clones of an AppStoreClient share. Private to the library.
#pragma once

#include <memory>
#include <mutex>

#include "vorlaquin/store-apple/client.hpp"
#include "vorlaquin/store-apple/lookup.hpp"

namespace vorlaquin::store_apple {

struct AppStoreClient::Shared {
    Shared(std::uint64_t capacity, std::shared_ptr<Clock> clock)
        : cache(capacity, netkit::Duration{86'400'000}, std::move(clock)) {}

    LookupCache cache;
    std::mutex lookup_gate;  // one lookup at a time per client
    mutable std::mutex seen_mutex;
    std::shared_ptr<SeenAppsSource> seen_apps;
};

}  // namespace vorlaquin::store_apple
