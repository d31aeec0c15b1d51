// The settings document (`Settings`): the user's application preferences, with one nested record
// (`AlertSettings`), its two JSON forms and how the `settings` table holds it.
//
// Storage. The whole document lives under `app.settings` as compact text (fields in declaration
// order); four of its values also live under keys of their own, which the scheduler and project
// creation read directly and which always win on read: `checks.auto_schedule`, `checks.auto_hour`,
// `markets.default.apple` and `markets.default.google`. `read_settings` lays the stored document
// over the defaults completed from those keys; a stored document that does not read as a whole
// (a wrong type, an unknown name, not an object) is dropped silently in favour of the base, and
// the next save overwrites it. Stored text that is not JSON at all is a storage `Json` error.
//
// The document changes only through `apply_settings_patch` (settings_save.hpp). Readers run on an
// open connection inside the caller's hold of the engine's database lock and take no lock of their
// own; the document is a plain value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::string_view kSettingsKey = "app.settings";

enum class Theme : std::uint8_t { system, light, dark };
inline constexpr std::string_view kThemeNames[] = {"system", "light", "dark"};
constexpr std::span<const std::string_view> wire_names(Theme) {
    return kThemeNames;
}

enum class CheckSpeed : std::uint8_t { normal, fast };
inline constexpr std::string_view kCheckSpeedNames[] = {"normal", "fast"};
constexpr std::span<const std::string_view> wire_names(CheckSpeed) {
    return kCheckSpeedNames;
}

// Which metric drives colours, verdicts and opportunity.
enum class MetricDriver : std::uint8_t { estimate, popularity };
inline constexpr std::string_view kMetricDriverNames[] = {"estimate", "popularity"};
constexpr std::span<const std::string_view> wire_names(MetricDriver) {
    return kMetricDriverNames;
}

// What board cells show.
enum class CellDisplay : std::uint8_t { rank, estimate, popularity };
inline constexpr std::string_view kCellDisplayNames[] = {"rank", "estimate", "popularity"};
constexpr std::span<const std::string_view> wire_names(CellDisplay) {
    return kCellDisplayNames;
}

enum class Effort : std::uint8_t { low, medium, high };
inline constexpr std::string_view kEffortNames[] = {"low", "medium", "high"};
constexpr std::span<const std::string_view> wire_names(Effort) {
    return kEffortNames;
}

enum class UpdateChannel : std::uint8_t { stable, beta };
inline constexpr std::string_view kUpdateChannelNames[] = {"stable", "beta"};
constexpr std::span<const std::string_view> wire_names(UpdateChannel) {
    return kUpdateChannelNames;
}

// Rank alert rules. Read: `enabled`, `threshold`, `osNotifications` and `onlyTop` must be given;
// the other three default as below when absent.
struct AlertSettings {
    bool enabled = true;
    std::uint32_t threshold = 5;  // minimum rank move to alert on
    bool os_notifications = true;
    std::uint32_t only_top = 100;  // only alert within the top N
    bool cross_top3 = true;
    bool cross_top10 = true;
    bool confirm_drops = false;  // a drop alerts only once a later check confirms it
    friend bool operator==(const AlertSettings&, const AlertSettings&) = default;
};

// The 21 fields in declaration order (the order of the stored text). Read: every field must be
// given except `checkHour`, `aiProvider`, `aiModel`, `aiBinaryPath` (absent: none),
// `assistantAutoRunChecks` and `aiLogFullText` (absent: false).
struct Settings {
    Theme theme = Theme::system;
    CheckSchedule check_schedule = CheckSchedule::off;  // never `inherit` after a save
    std::optional<std::uint8_t> check_hour;             // 0-255 on read, 0-23 on save
    CheckSpeed check_speed = CheckSpeed::normal;
    std::uint32_t parallel_apps = 2;  // 1-4 on save
    // Store name to its default markets; `apple` and `google` always, others kept as read.
    std::map<std::string, std::vector<std::string>> default_markets = {{"apple", {}},
                                                                       {"google", {}}};
    MetricDriver metric_driver = MetricDriver::estimate;
    CellDisplay cell_display = CellDisplay::rank;
    std::optional<AiProviderId> ai_provider;
    std::optional<std::string> ai_model;
    std::optional<std::string> ai_binary_path;
    Effort ai_effort = Effort::medium;
    std::uint32_t ai_concurrency = 2;  // 1-4 on save
    bool ai_fallback = true;
    AlertSettings alerts;
    bool blur_mode = false;
    UpdateChannel update_channel = UpdateChannel::stable;
    bool auto_update = true;
    bool onboarded = false;
    bool assistant_auto_run_checks = false;
    bool ai_log_full_text = false;
    friend bool operator==(const Settings&, const Settings&) = default;
};

wire::Status read(const wire::Reader& r, AlertSettings& out);
wire::Value write(const AlertSettings& alerts);
wire::Status read(const wire::Reader& r, Settings& out);
wire::Value write(const Settings& settings);

// The object form: exactly the 21 keys (and the 7 of `alerts`), held in ascending byte order, so
// whoever walks or writes it meets them in that order. The base of a patch, the snapshot's
// `settings` and the diagnostics report's settings section.
nlohmann::json settings_to_value(const Settings& settings);

// The stored text of `app.settings`: compact, fields in declaration order.
std::string settings_to_stored_text(const Settings& settings);

// Reads a document from any JSON value (an object; unknown keys ignored) by the rules above; the
// reader's message on failure ("missing field `threshold`", "unknown variant `blue`, ...").
wire::Decoded<Settings> settings_from_value(const nlohmann::json& value);

// Lays `top` over `base`: two objects merge member by member (recursively; `defaultMarkets` one
// level deep, a stored list replacing the base list of its store); otherwise `top` itself.
nlohmann::json merge_settings_json(const nlohmann::json& base, const nlohmann::json& top);

// The built-in defaults completed from the four separately stored keys.
storage::StorageResult<Settings> read_base_settings(storage::Connection& conn);

// The effective document: the base, the stored document merged over it, then the four separately
// stored keys again. Storage failures, and `app.settings` text that is not JSON, are errors.
storage::StorageResult<Settings> read_settings(storage::Connection& conn);
// The same under the engine's database lock, mapped to ApiError.
ApiResult<Settings> load_settings(Engine& engine);

// Applies what the engine itself keeps of the settings; run at start-up and after every save:
// the AI concurrency limit (1..4, 0 counts as 1), the AI call log's keep-full-text switch (off
// also wipes the stored answers and error details; a failure of that is logged, "could not clear
// AI call log text"), and the check speed, which goes to the request limiter and the Google Play
// pacer shared with the public store clients. Reports nothing.
void apply_settings(Engine& engine, const Settings& settings);

}  // namespace vorlaquin::engine
