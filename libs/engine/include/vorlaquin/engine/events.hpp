// Engine events: what the engine tells every listener (the desktop forwarder, the IPC server,
// subscribers inside the engine) through one broadcast channel of capacity 512. Each event has a
// fixed channel name and one JSON payload form, built by `event_payload`, so every listener sees
// the same JSON: camelCase members, ids as decimal text, times as RFC 3339 UTC text, absent values
// as null members.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/engine/broadcast.hpp"
#include "vorlaquin/engine/host.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

inline constexpr std::size_t kEventCapacity = 512;

struct StateChanged {
    // None: the change is not tied to particular projects.
    std::optional<std::vector<std::int64_t>> project_ids;
    friend bool operator==(const StateChanged&, const StateChanged&) = default;
};

enum class JobKind {
    check,
    popularity,
    brainstorm,
    suggest,
    localize,
    optimizer,
    publish,
    import,
    resync,
    assistant,
    audit,
    reviews,
    analytics
};
std::string_view job_kind_name(JobKind kind);

enum class JobStatus { queued, running, done, failed, stopped };
std::string_view job_status_name(JobStatus status);

struct AiPauseView {
    std::optional<AiProviderId> provider;
    std::string message;
    std::optional<UtcTime> resets_at;
    UtcTime resumes_at;
    friend bool operator==(const AiPauseView&, const AiPauseView&) = default;
};

// The progress view of one job (computed by `job_view`).
struct Job {
    std::int64_t id = 0;
    JobKind kind = JobKind::check;
    std::optional<std::int64_t> project_id;
    std::string label;
    JobStatus status = JobStatus::queued;
    std::uint32_t done = 0;
    std::uint32_t total = 0;
    std::optional<std::uint32_t> eta_seconds;
    std::optional<UtcTime> started_at;
    std::optional<UtcTime> finished_at;
    std::optional<std::string> error;
    bool manual = false;
    std::optional<std::string> message;
    std::optional<UtcTime> paused_until;
    std::optional<AiPauseView> ai_pause;
    friend bool operator==(const Job&, const Job&) = default;
};

enum class RankAlertKind { entered_top3, left_top3, entered_top10, left_top10, up, down };
std::string_view rank_alert_kind_name(RankAlertKind kind);

struct RankAlertEvent {
    std::int64_t project_id = 0;
    std::string keyword;
    std::string market;
    std::optional<std::uint32_t> from;
    std::optional<std::uint32_t> to;
    std::int64_t alert_id = 0;
    std::string project_name;
    std::string phrase;
    RankAlertKind kind = RankAlertKind::up;
    std::string title;
    std::string body;
    bool os_notification = false;
    UtcTime at;
    friend bool operator==(const RankAlertEvent&, const RankAlertEvent&) = default;
};

struct ScreenshotsRenderRequest {
    std::int64_t project_id = 0;
    friend bool operator==(const ScreenshotsRenderRequest&,
                           const ScreenshotsRenderRequest&) = default;
};

// Variants in channel-table order: StateChanged, JobProgress, UpdateStatus, RankAlert,
// ScreenshotsRender.
using EngineEvent =
    std::variant<StateChanged, Job, UpdateStatus, RankAlertEvent, ScreenshotsRenderRequest>;

using EventSender = BroadcastSender<EngineEvent>;
using EventReceiver = BroadcastReceiver<EngineEvent>;

// "state://changed", "jobs://progress", "updates://changed", "alerts://rank",
// "screenshots://render".
std::string_view event_channel(const EngineEvent& event);

// The payload object; fails (with the JSON library's text) only when a value cannot be written.
Result<nlohmann::ordered_json, std::string> event_payload(const EngineEvent& event);
// The `Job` object alone, as job queries return it.
nlohmann::ordered_json job_json(const Job& job);
nlohmann::ordered_json update_status_json(const UpdateStatus& status);

}  // namespace vorlaquin::engine
