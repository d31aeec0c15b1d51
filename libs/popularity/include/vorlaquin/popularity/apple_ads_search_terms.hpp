// The Apple Ads reads behind a project's search-term report: the campaigns of the client's ad
// account that promote one App Store app, and one campaign's search terms per country over a
// window of days, with the keyword that matched each term and its impressions, taps and installs.
//
// Both responses are decoded strictly into typed records (any record that does not read fails the
// whole read as UnexpectedResponse "Apple Ads response: {reader's message}"). Both block the
// calling worker thread and fetch their pages one after another; a failed page fails the read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/popularity/apple_ads.hpp"
#include "vorlaquin/popularity/error.hpp"

namespace vorlaquin::popularity {

struct ReportCampaign {
    std::uint64_t id = 0;
    std::string name;
    std::string promoted_object_id;      // as received, not trimmed
    std::vector<std::string> countries;  // ASCII letters lower-cased, in the order received
    std::optional<std::string> status;
    std::optional<std::string> display_status;
    friend bool operator==(const ReportCampaign&, const ReportCampaign&) = default;
};

// One row of a search-term report; texts trimmed of Unicode white space, empty ones absent.
struct SearchTermReportRow {
    std::uint64_t campaign_id = 0;
    std::string country;  // two bytes, ASCII letters lower-cased
    std::optional<std::string> term;
    std::optional<std::string> source;  // "LOW_VOLUME" marks terms too rare to be named
    std::optional<std::string> keyword;
    std::optional<std::string> match_type;
    std::uint64_t impressions = 0;
    std::uint64_t taps = 0;
    std::uint64_t tap_installs = 0;
    std::optional<std::uint64_t> total_installs;
    friend bool operator==(const SearchTermReportRow&, const SearchTermReportRow&) = default;
};

// The longest window of one search-term report, in days.
inline constexpr int kSearchTermMaxDays = 90;

// POST /campaigns/query for the app (parse_adam_id first: nothing is sent for a bad id), pages of
// the client's page_size but at most 1000. Keeps the campaigns that are not deleted, whose
// promotedObjectType is exactly "APPSTORE_APP" and whose promotedObjectId, trimmed, is the app
// id; every campaign counts toward the offset. Goes on while the offset is below the page's
// totalCount, or without one while pages are full; stops on an empty page or once 5,000 campaigns
// are held.
Result<std::vector<ReportCampaign>, PopularityError> list_report_campaigns(AppleAdsClient& client,
                                                                           std::string_view app_id);

// POST /reports/apps/searchterms/query for one campaign over [first, last], grouped by country,
// paged by AppleAdsClient::query_paged. InvalidInput "search-terms range must be 1–90 days" for a
// longer window or a last day before the first (nothing sent); UnexpectedResponse "Apple Ads
// search-terms row came back without a country (countryOrRegion)" when a row's trimmed country is
// not two bytes (no row is given).
Result<std::vector<SearchTermReportRow>, PopularityError> read_search_term_report(
    AppleAdsClient& client, std::uint64_t campaign_id, Day first, Day last);

}  // namespace vorlaquin::popularity
