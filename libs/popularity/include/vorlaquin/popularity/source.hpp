// The popularity source interface: what every source (Apple Ads, the Google Ads Keyword Planner,
// imported files) takes and gives, the health each one remembers, and the provider list helper.
//
// Providers are shared by handle (`std::shared_ptr`); their operations block the calling worker
// thread and may run on several threads at once. A source's health lives in a `HealthCell`
// (a read-write lock held only to copy or replace the value, never across a request).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/popularity/error.hpp"

namespace vorlaquin::popularity {

// The wire and database names are "apple_ads", "google_ads_planner" and "imported".
enum class PopularitySource : std::uint8_t { apple_ads, google_ads_planner, imported };

std::string_view popularity_source_name(PopularitySource source);
std::optional<PopularitySource> parse_popularity_source(std::string_view name);

struct PopularityQuery {
    std::string country;                  // as the caller has it (any case, may carry spaces)
    Store store = Store::apple;           // only copied into the rows
    std::vector<std::string> phrases;     // in the caller's order; may hold blanks and repeats
    std::optional<std::string> language;  // a language tag; absent: the country's default
};

// One measured phrase, the shape of a stored popularity reading.
struct PopularityRow {
    std::string country;
    Store store = Store::apple;
    std::string phrase;  // exactly as the caller gave it
    double raw = 0;      // the source's own number (searches, popularity value, file value)
    UtcTime fetched_at;  // one instant for all rows of one fetch
    PopularitySource source = PopularitySource::apple_ads;
    std::uint8_t score = 0;  // 0..100
    friend bool operator==(const PopularityRow&, const PopularityRow&) = default;
};

struct PopularityFetch {
    std::vector<PopularityRow> rows;
    std::vector<std::string> unreported;  // asked phrases the source gave no value for
    PopularitySource source = PopularitySource::apple_ads;
    PopularitySource source_kind = PopularitySource::apple_ads;
};

struct SourceHealth {
    enum class State : std::uint8_t { untested, ok, refused, failing };
    State state = State::untested;
    // ok: the test's account label or the source's display name; refused and failing: the
    // error's display text.
    std::string message;
    friend bool operator==(const SourceHealth&, const SourceHealth&) = default;
};

std::string_view source_health_state_name(SourceHealth::State state);

// The last known health of one source, untested at first.
class HealthCell {
  public:
    SourceHealth read() const;
    void write(SourceHealth health);

  private:
    mutable std::shared_mutex mutex_;
    SourceHealth health_;
};

// Stores ok with the label, or refused (NotConfigured, AuthFailed, Forbidden) or failing (any
// other kind) with the error's display text; gives the stored value.
SourceHealth record_test_health(const Result<std::string, PopularityError>& outcome,
                                HealthCell& cell);
// A success stores ok with `display_name`; InvalidInput and Unsupported store nothing; any other
// error is stored as record_test_health does. Gives the outcome back unchanged.
Result<PopularityFetch, PopularityError> record_fetch_health(
    Result<PopularityFetch, PopularityError> outcome, std::string_view display_name,
    HealthCell& cell);
SourceHealth read_source_health(const HealthCell& cell);

class PopularityProvider {
  public:
    virtual ~PopularityProvider() = default;

    // The wire name of the source.
    virtual std::string_view source_name() const = 0;
    virtual PopularitySource source() const = 0;
    // The same value as source(), for callers that classify by kind.
    PopularitySource source_kind() const { return source(); }
    // The current health; sends nothing.
    virtual SourceHealth status() const = 0;
    // Probes the source and gives its new health.
    virtual SourceHealth test() = 0;
    // The popularity of the query's phrases in its market.
    virtual Result<PopularityFetch, PopularityError> fetch(const PopularityQuery& query) = 0;
};

using PopularityProviders = std::vector<std::shared_ptr<PopularityProvider>>;

// A new list: the listed providers whose source name differs from the new one's, in order, then
// the new provider. The input list is not changed.
PopularityProviders replace_provider(const PopularityProviders& providers,
                                     std::shared_ptr<PopularityProvider> provider);

}  // namespace vorlaquin::popularity
