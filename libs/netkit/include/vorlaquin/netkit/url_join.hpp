// Resolving a relative reference against a base URL (RFC 3986, libcurl's URL API), for clients
// that join API paths onto a configured base address.
// Pure; safe on any thread.
#pragma once

#include <string>
#include <string_view>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::netkit {

// `reference` resolved against the absolute `base`: a relative path replaces the base's last
// segment (so a base path ending in "/" is appended to) and keeps its own query; an absolute
// reference stands alone. The error is the URL parser's reason.
Result<std::string, std::string> resolve_url(std::string_view base, std::string_view reference);

}  // namespace vorlaquin::netkit
