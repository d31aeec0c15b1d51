// The one allow-list for store links that reach the interface or an agent: only `https` links
// without user name, password or explicit port, whose host is one of the two stores' web or image
// domains (or a sub-domain of one), survive; every other link is dropped. Every caller that passes
// a store or image link on uses these three functions, so the domain table lives here only.
// Pure; safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vorlaquin/base/app_summary.hpp"

namespace vorlaquin::netkit {

// The link in normal form (lower-case scheme and host, no default port) when it passes the
// allow-list; nothing for anything else (another scheme, user info, a port other than 443, an
// address instead of a name, a host off the list, text that is not an absolute URL).
std::optional<std::string> safe_store_link(std::string_view link);

// Whether `host` (any ASCII case) is one of the allowed store domains or a sub-domain of one.
bool is_allowed_store_host(std::string_view host);

// A copy of `app` whose icon and store page links went through `safe_store_link`; a refused link
// becomes absent, every other field is copied as it is.
AppSummary sanitize_app_summary(const AppSummary& app);

}  // namespace vorlaquin::netkit
