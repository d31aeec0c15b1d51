// The one road of App Store Connect traffic: `send_asc_request` keeps the bearer token on the
// API's own origin, signs or reuses it, sends on the client's API handle, repeats once with a new
// token after HTTP 401 and turns every failure into AscError. No pacing, back-off or other
// repetition happens here; operations that repeat requests do it themselves.
//
// Blocking; safe to call from any number of threads on one client.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/net_error.hpp"

namespace vorlaquin::console_apple {

// The JSON of a 2xx answer (null for an empty body), or: RefusedHost when `url` is not on the base
// URL's origin (nothing sent, no token made), Token, Network, KeyRejected after two 401s, Denied,
// NotFound, RateLimited, NameTaken, Api, or UnexpectedResponse for a 2xx body that is not JSON.
Result<nlohmann::json, AscError> send_asc_request(const AscClient& client,
                                                  netkit::HttpMethod method, const std::string& url,
                                                  const nlohmann::json* body = nullptr);

// `path` (leading slashes dropped, query kept) resolved against the base URL, or InvalidInput
// "bad path '{path}': {reason}".
Result<std::string, AscError> join_api_path(const AscClient& client, std::string_view path);

// Ids from outside go into paths only when non-empty ASCII letters, digits and "-"; otherwise
// InvalidInput "invalid resource id '{id}'".
Result<void, AscError> check_resource_id(std::string_view id);

// The failure of read_json_response as an AscError: 401 KeyRejected, 403 Denied (default hint),
// 404 NotFound, 429 RateLimited, another 4xx naming a taken name NameTaken, else Api; the message
// is the answer's error details (else titles) joined with "; ", or "HTTP {status}".
AscError asc_error_from_http(const netkit::ApiFailure& failure);

// Network with the HTTP client's display text.
AscError asc_network_error(const netkit::NetError& error);

}  // namespace vorlaquin::console_apple
