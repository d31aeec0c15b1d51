// Updates: the feed check behind the `updates.check` command, and the one automatic check shortly
// after start.
//
// The feed is asked only at the endpoint of the build's updater settings; a build without one
// reports the running version as the latest.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "app_config.hpp"
#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::desktop {

struct UpdateCheckResult {
    std::string current;
    std::optional<std::string> latest;  // none: up to date
    std::optional<std::string> notes;
};

// Asks the first endpoint, filled with this build's target, architecture and version. 204 or a
// version that is not newer: up to date. 200 with {"version", "notes"?} naming a newer version:
// that version. Anything else is an error text.
Result<UpdateCheckResult, std::string> check_update_feed(const UpdaterConfig& updater,
                                                         const netkit::HttpClient& client,
                                                         std::string_view current_version);

// True when `candidate` is a newer semantic version than `current` ("v" prefixes and build
// metadata ignored; a pre-release is older than its release).
bool is_newer_version(std::string_view candidate, std::string_view current);

// What the automatic check needs of the engine: the `autoUpdate` setting and the `updates.check`
// command run with the application as its origin.
class UpdateCheckTarget {
  public:
    virtual ~UpdateCheckTarget() = default;
    virtual Result<bool, std::string> auto_update_enabled() = 0;
    virtual Result<void, std::string> run_updates_check() = 0;
};

inline constexpr std::chrono::seconds auto_update_delay{20};

// Waits 20 s on `clock` (ending at once when `stop` is requested), then runs one check when the
// setting allows it; a failed check is the info event "automatic update check failed".
void auto_update_check(UpdateCheckTarget& target, Clock& clock, std::stop_token stop);

}  // namespace vorlaquin::desktop
