// The state copies of a PlayStoreClient share. Private to the library.
#pragma once

#include <mutex>

#include "vorlaquin/store-google/client.hpp"

namespace vorlaquin::store_google {

struct PlayStoreClient::Shared {
    Shared(const PlayStoreConfig& config, std::shared_ptr<Clock> clock,
           std::shared_ptr<DetailsCache> persistent)
        : records(config.cache_capacity, config.record_max_age, clock),
          details(std::move(persistent), clock, config.details_max_age, config.cache_capacity) {}

    RecordCache records;
    DetailsStore details;
    std::mutex completion;
};

}  // namespace vorlaquin::store_google
