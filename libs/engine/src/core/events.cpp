#include "vorlaquin/engine/events.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/writers.hpp"

namespace vorlaquin::engine {

namespace {

using OJson = nlohmann::ordered_json;

constexpr std::array<std::string_view, 5> kChannels{"state://changed", "jobs://progress",
                                                    "updates://changed", "alerts://rank",
                                                    "screenshots://render"};
constexpr std::array<std::string_view, 13> kJobKindNames{
    "check",  "popularity", "brainstorm", "suggest", "localize", "optimizer", "publish",
    "import", "resync",     "assistant",  "audit",   "reviews",  "analytics"};
constexpr std::array<std::string_view, 5> kJobStatusNames{"queued", "running", "done", "failed",
                                                          "stopped"};
constexpr std::array<std::string_view, 6> kRankAlertKindNames{
    "entered_top3", "left_top3", "entered_top10", "left_top10", "up", "down"};

OJson id_text(std::int64_t id) {
    return std::to_string(id);
}

template <class T, class F>
OJson or_null(const std::optional<T>& v, F&& f) {
    return v ? OJson(f(*v)) : OJson(nullptr);
}

OJson text_or_null(const std::optional<std::string>& s) {
    return or_null(s, [](const std::string& v) { return v; });
}

OJson count_or_null(const std::optional<std::uint32_t>& n) {
    return or_null(n, [](std::uint32_t v) { return v; });
}

// Download progress in whole percent: half away from zero, clamped to i64, NaN as 0.
std::int64_t progress_percent(double p) {
    if (std::isnan(p)) return 0;
    const double r = std::round(p);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

OJson state_changed_json(const StateChanged& e) {
    OJson out;
    if (!e.project_ids) {
        out["projectIds"] = nullptr;
    } else {
        OJson ids = OJson::array();
        for (std::int64_t id : *e.project_ids) ids.push_back(id_text(id));
        out["projectIds"] = std::move(ids);
    }
    return out;
}

OJson rank_alert_json(const RankAlertEvent& e) {
    OJson out;
    out["projectId"] = id_text(e.project_id);
    out["keyword"] = e.keyword;
    out["market"] = e.market;
    out["from"] = count_or_null(e.from);
    out["to"] = count_or_null(e.to);
    out["alertId"] = id_text(e.alert_id);
    out["projectName"] = e.project_name;
    out["phrase"] = e.phrase;
    out["kind"] = rank_alert_kind_name(e.kind);
    out["title"] = e.title;
    out["body"] = e.body;
    out["osNotification"] = e.os_notification;
    out["at"] = format_rfc3339_seconds(e.at);
    return out;
}

}  // namespace

std::string_view job_kind_name(JobKind kind) {
    return kJobKindNames[static_cast<std::size_t>(kind)];
}
std::string_view job_status_name(JobStatus status) {
    return kJobStatusNames[static_cast<std::size_t>(status)];
}
std::string_view rank_alert_kind_name(RankAlertKind kind) {
    return kRankAlertKindNames[static_cast<std::size_t>(kind)];
}

std::string_view event_channel(const EngineEvent& event) {
    return kChannels[event.index()];
}

OJson job_json(const Job& job) {
    OrderedJsonValueSink sink;
    write_job(sink, job);
    return sink.take();
}

OJson update_status_json(const UpdateStatus& s) {
    OJson out;
    out["state"] = update_state_name(s.state);
    out["current"] = s.current;
    out["latest"] = text_or_null(s.latest);
    out["notes"] = text_or_null(s.notes);
    out["progress"] = or_null(s.progress, progress_percent);
    out["error"] = text_or_null(s.error);
    return out;
}

Result<OJson, std::string> event_payload(const EngineEvent& event) {
    try {
        return std::visit(
            [](const auto& e) -> OJson {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, StateChanged>) {
                    return state_changed_json(e);
                } else if constexpr (std::is_same_v<T, Job>) {
                    return job_json(e);
                } else if constexpr (std::is_same_v<T, UpdateStatus>) {
                    return update_status_json(e);
                } else if constexpr (std::is_same_v<T, RankAlertEvent>) {
                    return rank_alert_json(e);
                } else {
                    OJson out;
                    out["projectId"] = id_text(e.project_id);
                    return out;
                }
            },
            event);
    } catch (const std::exception& e) {
        return unexpected(std::string(e.what()));
    }
}

}  // namespace vorlaquin::engine
