// Play app discovery: which apps a service account can see, asked of the Play Developer Reporting
// API (`apps:search`), so that packages the owner never typed can be offered and saved.
//
// A reporting client (build_play_reporting_client) is built anew for each run, its token cache
// empty. A run is one sequential chain of page requests on the calling thread, sent on the
// client's own HTTP client (not paced), with one resend after a 401; it gives the whole list or
// the first error, never part of a list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-google/client.hpp"
#include "vorlaquin/console-google/error.hpp"

namespace vorlaquin::console_google {

inline constexpr std::size_t kDiscoveryPageSize = 100;
inline constexpr std::size_t kDiscoveryMaxPages = 20;

struct DiscoveredPlayApp {
    std::string package_name;                // trimmed, never empty
    std::optional<std::string> display_name;  // as received; none when absent or blank
    friend bool operator==(const DiscoveredPlayApp&, const DiscoveredPlayApp&) = default;
};

// "./apps:search" below `base` with pageSize=100 and the page token when given; RefusedHost when
// the result leaves the base's origin, InvalidInput when it does not resolve.
Result<std::string, PlayError> apps_search_url(std::string_view base,
                                               const std::optional<std::string>& page_token);

// One authorised GET of `url`: the answer of any status, or the token's or the transport's error.
Result<netkit::HttpResponse, PlayError> apps_search_attempt(const PlayReportingClient& client,
                                                            const std::string& url);

// Every app the account can see, in first-seen order without repeated package names, over at
// most 20 pages. An unreadable page is Unexpected "apps:search: {reader's message}"; other
// statuses map through play_error_for_status (no retry time).
Result<std::vector<DiscoveredPlayApp>, PlayError> list_play_apps(
    const PlayReportingClient& client);

}  // namespace vorlaquin::console_google
