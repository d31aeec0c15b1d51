// The `popularity_status` query: whether each keyword-popularity source (Apple Ads, the Google Ads
// keyword planner, imported files) can be used, from the stored accounts, the registered sources'
// health and the newest import.
//
// The database lock is taken twice, for one read each; the sources' health is gathered on a
// thread of its own under one deadline, and a source that has not answered by then is left
// running there, never waited for.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;

struct PopularityProviderStatus {
    PopularitySource source = PopularitySource::apple_ads;
    std::optional<Store> store;  // apple, google, none for imported
    std::string label;
    bool connected = false;
    // The account's identity, else (imported) the newest import's path.
    std::optional<std::string> account;
    std::optional<UtcTime> last_fetched_at;  // the account's last test
    std::optional<std::string> error;
    friend bool operator==(const PopularityProviderStatus&,
                           const PopularityProviderStatus&) = default;
};

inline constexpr std::chrono::milliseconds kPopularityStatusDeadline{5'000};

// Three entries, in the order apple_ads, google_ads_planner, imported. When the sources have not
// all reported their health within `deadline`, none of their reports is used. Storage failures
// are the only errors.
ApiResult<std::vector<PopularityProviderStatus>> popularity_status(
    Engine& engine, std::chrono::milliseconds deadline = kPopularityStatusDeadline);

}  // namespace vorlaquin::engine
