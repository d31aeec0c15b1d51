// What the scheduler asks of subsystems outside the engine core: the console connections' analytics
// sweep, the rivals of a project, and the alert delivery's daily rank summary. The desktop start-up
// installs each one when it starts the scheduler; a service left empty is not connected and the
// step that needs it does nothing (the analytics sweep and the daily summary are skipped, a project
// without a rivals service has no rivals).
//
// Every service is called from the scheduler's own thread and may block.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

class Engine;

// What the scheduler reads of the alert channels.
struct AlertChannels {
    bool digest = false;         // the daily summary is wanted
    bool slack_webhook = false;  // a Slack incoming-webhook reference is stored
    bool email = false;          // e-mail delivery is switched on
};

struct AlertSummary {
    std::string title;
    std::vector<std::string> lines;
};

struct SchedulerServices {
    // Queues `analytics_sync` jobs for the console-linked projects whose analytics are due.
    std::function<ApiStatus(Engine&)> analytics_sweep;
    // The store app ids of the project's rivals in `country`, in the rivals' own order.
    std::function<ApiResult<std::vector<std::string>>(Engine&, const storage::ProjectRow&,
                                                      std::string_view country)>
        project_rivals;
    // `load_alert_channels`.
    std::function<ApiResult<AlertChannels>(Engine&)> load_alert_channels;
    // `load_rank_alerts`, then `build_rank_summary` with the projects: the summary's lines.
    std::function<ApiResult<std::vector<std::string>>(Engine&,
                                                      const std::vector<storage::ProjectRow>&)>
        rank_summary_lines;
    // `deliver_alert_summary`: sends the summary to the configured channels.
    std::function<ApiStatus(Engine&, const AlertSummary&)> deliver_alert_summary;
};

}  // namespace vorlaquin::engine
