// The loopback UI host: the page's side of the window shell, on 127.0.0.1 and a random port.
//
//   GET  /launch/<token>   the one-time launch URL: sets the per-launch secret as an HttpOnly,
//                          SameSite=Strict cookie and sends the browser to "/"
//   GET  /events           server-sent events: every emitted event, to every open page
//   POST /ipc/<command>    one UI command (a JSON object body, or raw bytes with x- headers);
//                          200 and the result, or 4xx and the failure value
//   GET  /__shell/bridge.js  announces the shell's bridge object to the page
//   GET  anything else     the embedded web assets; HTML with the security policy and the
//                          script hashes
//
// Every request must carry the secret (the cookie, or the header `x-vorlaquin-secret` that a
// native window injects), the host's own Host (127.0.0.1:<port>) and, when an Origin is sent, the
// page's own origin; anything else is 403 before its body is read. So no other local process, and
// no other web page, can call `dispatch` with the window's origin. The launch URL carries a token
// of its own, good once; neither the URL nor the secret is ever logged.
//
// Every call, UI command or shell operation, passes the permission check of the main window
// (PermissionTable) first: "Command <name> not allowed by ACL" (403), then "Command <name> not
// found" (404) for a granted name that the handler does not take.
//
// Threads: the host runs one thread of its own; `emit` and the answers of commands may come from
// any thread. `close` (also run by the destructor) stops serving and joins that thread; the runtime
// whose tasks answer the host's calls must be destroyed before the host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "app_config.hpp"
#include "embedded_assets.hpp"
#include "ui_commands.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::desktop {

inline constexpr std::string_view session_cookie_name = "vorlaquin_session";
inline constexpr std::string_view secret_header_name = "x-vorlaquin-secret";
// The largest request body: a 65 MiB render, as raw bytes or as Base64 in JSON.
inline constexpr std::size_t max_request_body = 96 * 1024 * 1024;

struct UiHostConfig {
    const EmbeddedAssetTable* assets = nullptr;
    std::span<const CspDirective> policy;
    // The command handler: false when the call's name is not one of its commands.
    std::function<bool(UiCall)> commands;
    // Both random when empty (tests may fix them).
    std::string secret;
    std::string launch_token;
};

class UiHost {
  public:
    static Result<std::unique_ptr<UiHost>, std::string> start(UiHostConfig config);
    ~UiHost();
    UiHost(const UiHost&) = delete;
    UiHost& operator=(const UiHost&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>".
    std::string origin() const;
    // The one-time launch URL.
    std::string launch_url() const;
    const std::string& secret() const;

    // Sends the event to every open event stream. Any thread.
    void emit(std::string_view name, std::string_view payload_json);
    // Open event streams (tests).
    std::size_t event_streams() const;

    // Stops serving: closes the listener and every connection and joins the host's thread.
    void close();

    struct Core;

  private:
    explicit UiHost(std::shared_ptr<Core> core);
    std::shared_ptr<Core> core_;
};

// 32 random bytes as lower-case hex.
std::string random_token();

}  // namespace vorlaquin::desktop
