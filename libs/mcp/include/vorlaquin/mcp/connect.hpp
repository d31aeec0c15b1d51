// Opening an authenticated connection to the desktop app, starting the app first when it is not
// running.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/mcp/config.hpp"
#include "vorlaquin/mcp/connection.hpp"

namespace vorlaquin::mcp {

// Starts the app once; the error is the message for the agent.
using Launcher = std::function<Result<void, std::string>(const BridgeConfig&)>;

// Linux has no bundle launcher: without app_path the vorlaquin-desktop beside this program is
// run, else app_path itself; detached (own session, streams on /dev/null, environment unchanged),
// never awaited, reaped in the background.
Result<void, std::string> launch_app(const BridgeConfig& config);

// The peer of a connected Unix socket must run as `uid`: the token and every command would
// otherwise go to another user's listener. The error is the reason text.
Result<void, std::string> check_peer_user(int fd, uid_t uid);

// Connects to config.endpoint, checks the peer, reads the token and sends `auth`; when the app is
// not running it is launched once (when auto_launch) and the connect retried with growing pauses
// until connect_timeout. Failures of this step are Unavailable; a failed `auth` is its own error.
Result<std::shared_ptr<AppConnection>, BridgeError> connect_or_launch(const BridgeConfig& config,
                                                                      const Launcher& launcher = launch_app);

}  // namespace vorlaquin::mcp
