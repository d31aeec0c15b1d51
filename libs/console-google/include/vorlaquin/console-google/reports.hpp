// The Play reports bucket: Google Play Console writes monthly statistics files of every app into
// the developer account's Cloud Storage bucket. This module reads the bucket name the user pastes,
// lists an app's store-performance report objects, downloads one file with the storage read-only
// token, turns its bytes into text and parses the two report kinds the system reads (per country,
// and per traffic source with search terms). It stores nothing: the analytics workflow decides
// which months to read and keeps the rows.
//
// Requests go through a PlayStorageClient (client.hpp) and block the calling thread; credentials go
// only to the client's own storage origin. A missing bucket or file (404) is no error: the result
// is none. Malformed lines inside a report never fail a parse: they are skipped or read leniently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/console-google/client.hpp"
#include "vorlaquin/console-google/error.hpp"

namespace vorlaquin::console_google {

// The largest report file read, in bytes (32 MiB); the transfer stops past it.
inline constexpr std::size_t kMaxReportBytes = 33'554'432;

// In sort order; stored as the words "search", "browse", "web_referrer", "other".
enum class PlayTrafficSource : std::uint8_t { search, browse, web_referrer, other };

std::string_view play_traffic_source_name(PlayTrafficSource source);

// One line of a country report, in file order.
struct PlayCountryRow {
    Day day;
    std::string country;  // two lower-case ASCII letters, else empty
    std::uint64_t visitors = 0;
    std::uint64_t acquisitions = 0;
    friend bool operator==(const PlayCountryRow&, const PlayCountryRow&) = default;
};

// The lines of a traffic-source report that share a day, a source and a search term, summed
// (saturating at the largest 64-bit count).
struct PlayTrafficRow {
    Day day;
    PlayTrafficSource source = PlayTrafficSource::other;
    std::optional<std::string> search_term;  // search rows only
    std::uint64_t visitors = 0;
    std::uint64_t acquisitions = 0;
    friend bool operator==(const PlayTrafficRow&, const PlayTrafficRow&) = default;
};

// The bucket name of what the user entered: trimmed, every leading "gs://" and trailing "/"
// removed, the part before the first remaining "/"; it must be "pubsite_prod_" followed by 1 to 40
// ASCII letters, digits or underscores. None otherwise.
std::optional<std::string> parse_report_bucket(std::string_view text);
// "pubsite_prod_rev_" + the rest, for an accepted bucket whose rest does not start with "rev_".
std::optional<std::string> rev_bucket_alternative(std::string_view text);

// Object names: "stats/store_performance/store_performance_{package}_" and that prefix followed
// by the year (at least four digits), the two-digit month and "_country.csv" or
// "_traffic_source.csv". The package is used as given.
std::string report_object_prefix(std::string_view package);
std::string country_report_object(std::string_view package, int year, unsigned month);
std::string traffic_report_object(std::string_view package, int year, unsigned month);

// {base}/storage/v1/b/{bucket}/o/{object}?alt=media, each segment percent-encoded whole (an
// object's slashes become %2F). InvalidInput "bad storage base" for a base without a host;
// RefusedHost when the URL leaves the base's origin.
Result<std::string, PlayError> report_media_url(std::string_view storage_base,
                                                std::string_view bucket, std::string_view object);

// One authorised GET with the client's storage token, any status; a transport failure is Network.
// `max_body` stops reading a longer body (the response is then marked too large).
Result<netkit::HttpResponse, PlayError> storage_get(const PlayStorageClient& client,
                                                    const std::string& url,
                                                    std::optional<std::size_t> max_body = {});

// The names of the app's report objects (one page of at most 500), none when the bucket does not
// exist. InvalidInput "invalid package name '{}'" or "not a Play Console reports bucket" before
// anything is sent; Unexpected "bucket listing: {}" for an answer that does not read.
Result<std::optional<std::vector<std::string>>, PlayError> list_report_objects(
    const PlayStorageClient& client, std::string_view bucket_text, std::string_view package);

// The object's bytes, none when it does not exist. One retry with a fresh token after 401; a body
// over kMaxReportBytes is Unexpected "report file is too large"; other failed statuses are
// play_error_for_status without a retry-after.
Result<std::optional<std::string>, PlayError> download_play_report(const PlayStorageClient& client,
                                                                   std::string_view bucket_text,
                                                                   std::string_view object);

// One month's report of the app, parsed; none when that month's file does not exist.
Result<std::optional<std::vector<PlayCountryRow>>, PlayError> fetch_country_report(
    const PlayStorageClient& client, std::string_view bucket_text, std::string_view package,
    int year, unsigned month);
Result<std::optional<std::vector<PlayTrafficRow>>, PlayError> fetch_traffic_report(
    const PlayStorageClient& client, std::string_view bucket_text, std::string_view package,
    int year, unsigned month);

// UTF-16 after a byte-order mark (FE FF big-endian, FF FE little-endian; an odd last byte ignored),
// else UTF-8 with every leading U+FEFF removed. Unexpected "report is not valid UTF-16" or
// "report is not UTF-8".
Result<std::string, PlayError> decode_report_text(std::string_view bytes);

// Empty when the header lacks a required column.
std::vector<PlayCountryRow> parse_country_report(std::string_view text);
std::vector<PlayTrafficRow> parse_traffic_report(std::string_view text);

PlayTrafficSource classify_traffic_source(std::string_view cell);
// The fields of one CSV line (double quotes, "" inside quotes for one), each trimmed; at least one.
std::vector<std::string> split_csv_line(std::string_view line);
// Commas and spaces removed, read as a decimal number, negatives as 0, rounded half away from
// zero, saturating; anything that is not a number gives 0.
std::uint64_t parse_report_count(std::string_view cell);

}  // namespace vorlaquin::console_google
