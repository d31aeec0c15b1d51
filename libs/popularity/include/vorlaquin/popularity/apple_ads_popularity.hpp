// The Apple Ads popularity source (`apple_ads`): the search popularity of a market's phrases from
// Apple Ads' search-term popularity insights, scored 0-100, with the phrases Apple did not report.
// It talks to Apple only through its AppleAdsClient and keeps its health in a HealthCell; its
// operations may run on several threads at once and block the calling worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/popularity/apple_ads.hpp"
#include "vorlaquin/popularity/phrases.hpp"
#include "vorlaquin/popularity/source.hpp"

namespace vorlaquin::popularity {

// One term of the insights pages ("searchTerm", "countryOrRegion", "genre", "week", "month",
// "searchPopularity1to100", "searchPopularity1to5").
struct SearchTermRow {
    std::string search_term;
    std::string country_or_region;
    std::optional<std::string> genre;
    std::optional<std::string> week;
    std::optional<std::string> month;
    std::optional<double> popularity_1to100;
    std::optional<double> popularity_1to5;
};

// The phrases' best rows, keyed by collapse_whitespace of the term. A row counts when its key is
// the key of an asked phrase and it has a finite 1-100 value (score: nearest whole, halves away
// from zero, clamped to 0-100), else a finite 1-5 value (score of 20 times it). A later row of a
// key replaces the earlier one when its period (week, else month, else "") is greater, or equal
// with a strictly greater score. One pass, hash maps throughout.
std::unordered_map<std::string, ReportedValue> best_search_term_rows(
    const std::vector<SearchTermRow>& rows, const std::vector<std::string>& asked);

// The whole Sunday-to-Saturday weeks asked for on `today`: `weeks` of them, ending with the last
// Saturday strictly before today.
std::pair<Day, Day> popularity_weeks(Day today, std::uint32_t weeks);

// The insights rows of `phrases` (distinct, as the caller wrote them) in `country`: one paged
// query per batch of the client's batch_size, in order, under the client's ad account. No phrases:
// no rows and no request. Any failure drops every row.
Result<std::vector<SearchTermRow>, PopularityError> query_search_term_popularity(
    AppleAdsClient& client, std::string_view country, const std::vector<std::string>& phrases,
    Day today);

inline constexpr std::string_view kAppleAdsName = "Apple Ads";

class AppleAdsProvider final : public PopularityProvider {
  public:
    explicit AppleAdsProvider(std::shared_ptr<AppleAdsClient> client);

    std::string_view source_name() const override { return "apple_ads"; }
    PopularitySource source() const override { return PopularitySource::apple_ads; }
    SourceHealth status() const override;
    // Ok "ad account {id}" when the client can name its ad account (no request when it knows it).
    SourceHealth test() override;
    // App Store markets only (Unsupported "Apple Ads popularity covers App Store storefronts
    // only", health kept); rows for the best row of each distinct phrase, the rest unreported.
    Result<PopularityFetch, PopularityError> fetch(const PopularityQuery& query) override;

    const std::shared_ptr<AppleAdsClient>& client() const { return client_; }

  private:
    Result<PopularityFetch, PopularityError> fetch_rows(const PopularityQuery& query);

    std::shared_ptr<AppleAdsClient> client_;
    HealthCell health_;
};

}  // namespace vorlaquin::popularity
