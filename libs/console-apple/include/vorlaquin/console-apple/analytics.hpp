// App Store analytics through App Store Connect's analytics report requests: listing and creating
// an app's requests, and reading the daily instances of its engagement and download reports into
// rows summed per day, traffic source and territory.
//
// A report instance is a set of segment files, gzip-compressed tables fetched without credentials
// from the URLs the segments carry (https, or plain http to a loopback server in tests). Every call
// blocks its worker thread and reads one listing, one instance and one segment at a time; any error
// ends a fetch with no rows.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

// Where a store visit came from; the member order is the order of rows.
enum class TrafficSource { Search, Browse, WebReferrer, AppReferrer, Other };

// "search", "browse", "web_referrer", "app_referrer", "other".
std::string_view traffic_source_name(TrafficSource source);

struct AnalyticsRow {
    Day date;
    TrafficSource source = TrafficSource::Other;
    std::string territory;  // two letters in lower case, else the report's trimmed text, or ""
    std::uint64_t impressions = 0;
    std::uint64_t page_views = 0;
    std::uint64_t downloads = 0;
    friend bool operator==(const AnalyticsRow&, const AnalyticsRow&) = default;
};

struct AnalyticsRowKey {
    Day date;
    TrafficSource source = TrafficSource::Other;
    std::string territory;
    friend bool operator<(const AnalyticsRowKey& a, const AnalyticsRowKey& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.source != b.source) return a.source < b.source;
        return a.territory < b.territory;
    }
};

// The running sums of one fetch: one row per (day, source, territory).
using AnalyticsTotals = std::map<AnalyticsRowKey, AnalyticsRow>;

// One line of a report table: column name (trimmed, lower case) to trimmed value.
using ReportTableRow = std::map<std::string, std::string>;

enum class ReportCategory { Engagement, Commerce };
enum class ReportAccess { Ongoing, OneTimeSnapshot, Other };

struct ReportRequest {
    std::string id;
    ReportAccess access = ReportAccess::Other;
    bool stopped_due_to_inactivity = false;
    friend bool operator==(const ReportRequest&, const ReportRequest&) = default;
};

struct ReportFetch {
    std::vector<AnalyticsRow> rows;         // in key order
    std::vector<std::string> instance_ids;  // in the order read
    std::uint64_t remaining = 0;            // qualifying instances left for a later call
    bool saw_instances = false;             // a chosen report listed at least one instance
};

// A downloaded segment may hold 64 MiB; unpacked, 512 MiB.
inline constexpr std::size_t kMaxSegmentBytes = 64ull << 20;
inline constexpr std::size_t kMaxUnpackedSegmentBytes = 512ull << 20;

// The text of a segment body: gzip is unpacked (UnexpectedResponse "cannot unpack report segment:
// {reason}", or "report segment is too large" past 512 MiB); anything else must be UTF-8
// (UnexpectedResponse "report segment is not UTF-8").
Result<std::string, AscError> decode_segment(std::string_view body);

// Lines split at '\n' without trailing '\r', blank ones skipped; the first is the header (leading
// U+FEFF removed), tab-separated when it holds a tab, else comma-separated; double quotes quote.
std::vector<ReportTableRow> parse_report_table(std::string_view text);

// Impressions and page views from the "event" column; downloads from "download type". Rows without
// a usable date or count, or with another event or download type, are left out.
void add_engagement_rows(AnalyticsTotals& totals, const std::vector<ReportTableRow>& rows);
void add_download_rows(AnalyticsTotals& totals, const std::vector<ReportTableRow>& rows);

// The table of a decoded segment added to the totals by category (downloads for Commerce), parsed
// a few thousand rows at a time.
void add_segment_rows(AnalyticsTotals& totals, std::string_view text, ReportCategory category);

std::vector<AnalyticsRow> rows_from_totals(const AnalyticsTotals& totals);

// Checks the URL (https, or http to a loopback host; no user or password: else RefusedHost),
// downloads it without credentials (Network; Api "report segment download failed" for a failed
// status; stops at 64 MiB + 1 byte with UnexpectedResponse "report segment is too large"), decodes
// and adds its rows by category.
Result<void, AscError> read_segment(const AscClient& client, std::string_view url,
                                    ReportCategory category, AnalyticsTotals& totals);

// The app's analytics report requests, in listing order.
Result<std::vector<ReportRequest>, AscError> list_report_requests(const AscClient& client,
                                                                  std::string_view app_id);

// Asks for a new request of `access` (Ongoing or OneTimeSnapshot).
Result<ReportRequest, AscError> create_report_request(const AscClient& client,
                                                      std::string_view app_id, ReportAccess access);

// Reads the daily instances of the request's standard engagement and download reports that are
// not in `read_instance_ids` and were processed on or after `since`, oldest first, at most
// `max_instances` of them.
Result<ReportFetch, AscError> fetch_report_rows(
    const AscClient& client, std::string_view request_id,
    const std::set<std::string>& read_instance_ids, std::optional<Day> since,
    std::uint64_t max_instances = std::numeric_limits<std::uint64_t>::max());

// "%Y-%m-%d", else "%m/%d/%Y", after trimming.
std::optional<Day> parse_report_day(std::string_view text);

}  // namespace vorlaquin::console_apple
