// A project's Apple Ads search terms: the refresh job that reads the search-term report of every
// campaign promoting the project's app over a window of 7, 30 or 90 days, merges the rows into one
// statistic per country and term, and stores the report with its statistics; the warning shown
// when some campaigns' reports failed; and the sentences through which the refresh's failures
// reach the user.
//
// The aggregation, the warning and the error mapping are pure. The refresh runs as the body of
// the `search_terms` job: it blocks its worker thread, reads the campaigns one after another and
// takes the database lock only to read the project and to store the outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/popularity/apple_ads_search_terms.hpp"
#include "vorlaquin/popularity/error.hpp"
#include "vorlaquin/storage/console_reports.hpp"

namespace vorlaquin::engine {

class Engine;
class JobContext;

// The longest stored term key, in characters.
inline constexpr std::size_t kSearchTermKeyChars = 200;

// One statistic per country and term, sorted by impressions and taps (both descending), then
// country and term (byte order): the order in which storage reads them back. The term key is the
// term's words joined by single spaces, lower-cased by the full Unicode rules and cut to 200
// characters; rows without a term, with a blank one, or with the source "LOW_VOLUME" go to the
// country's empty term. A group names the keyword (lower-cased) with the most impressions, ties
// to the smallest in byte order, with that keyword's match type and source; without keywords the
// source of its first keyword-less row that has one. Sums saturate; installs are the larger of a
// row's total installs and tap installs.
std::vector<storage::SearchTermStat> aggregate_search_terms(
    std::vector<popularity::SearchTermReportRow> rows);

// A campaign whose report failed during a refresh.
struct FailedCampaign {
    std::string name;
    popularity::PopularityError error;
};

// Nothing when no campaign failed; else "Apple Ads didn't send the search terms of {failed} of
// {campaigns} campaigns ({the first three names in double quotes, then "+{n} more"}): {the first
// error's display text}. The other campaigns are shown."
std::optional<std::string> search_terms_warning(const std::vector<FailedCampaign>& failed,
                                                std::size_t campaigns);

// A failure of the refresh as the user reads it: code "popularity_error", no details; the key
// sentence with the action replace_key (NotConfigured, AuthFailed), the report-role sentence
// (Forbidden), the rate sentence (RateLimited), else "Apple Ads didn't send the search terms: "
// and the error's display text.
ApiError search_terms_error_to_api(popularity::PopularityError error);

// The report window of a refresh on the local date `today`: `days` days ending two days before it.
std::pair<Day, Day> search_terms_window(Day today, std::uint32_t days);

// The body of the `search_terms` job for (project, days). Fails without storing anything for a
// window other than 7, 30 or 90 days ("Pick 7, 30 or 90 days.") and for a project without an
// Apple Ads app id (invalid_input with the reason). From there on every outcome is stored (the
// report and its statistics in one savepoint, or the failure's message) and announced with
// "state://changed"; the job then ends with the refresh's error, if any. Without a connected
// Apple Ads source the refresh fails with "Connect Apple Ads in Settings › Popularity first.".
// A stop requested by the user ends it as `cancelled`, recorded like the other failures.
ApiStatus refresh_search_terms(Engine& engine, const JobContext& ctx, std::int64_t project_id,
                               std::uint32_t days);

}  // namespace vorlaquin::engine
