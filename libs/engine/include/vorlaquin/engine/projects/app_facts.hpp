// App facts: the public App Store facts of a few rival apps that search results do not carry (first
// release, current version and its date, price, rating count, ratings per day since release), read
// fresh from the store's lookup service. Google Play has no reliable dates on its public pages and
// gives none.
//
// `load_app_facts` makes no database access and blocks its caller while the lookup requests run
// (one after the other, paced by the shared HTTP client); call it on the blocking pool. Safe to
// call from several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::store_apple {
struct LookupFacts;
}

namespace vorlaquin::engine {

class Engine;

// The most ids one call may ask for.
inline constexpr std::size_t kAppFactsLimit = 50;

struct AppFactsView {
    std::string id;
    std::optional<std::string> released_at;  // RFC 3339, as the store gives it
    std::optional<std::string> updated_at;   // release of the current version
    std::optional<std::string> version;
    std::optional<std::string> price;  // formatted for the country
    std::uint64_t rating_count = 0;
    std::optional<double> ratings_per_day;  // one decimal; none without a readable release date
    friend bool operator==(const AppFactsView&, const AppFactsView&) = default;
};

// The wire form: id, releasedAt, updatedAt, version, price, ratingCount, ratingsPerDay, absent
// values as null.
nlohmann::ordered_json app_facts_json(const AppFactsView& facts);

// The facts of the App Store apps `ids` in the market `country`, in the order of the store's
// answers. More than 50 ids (counted as given) is `invalid_input` "ask for at most 50 apps at a
// time" for either store; Google Play gives an empty list. Ids are trimmed and those that are not
// all digits dropped; with none left nothing is requested. Lookup failures fail the whole call
// through `store_apple_error_to_api` (`rate_limited`, `not_found`, `invalid_input`, else
// `store_error`).
ApiResult<std::vector<AppFactsView>> load_app_facts(Engine& engine, Store store,
                                                    std::string_view country,
                                                    const std::vector<std::string>& ids);

// The rows of the answers whose id was asked for, in answer order. Ratings per day divide the
// rating count by the whole days since the release (at least 1) as of `now`.
std::vector<AppFactsView> facts_from_lookup(std::vector<store_apple::LookupFacts> facts,
                                            const std::vector<std::string>& asked, UtcTime now);

}  // namespace vorlaquin::engine
