// "Did it work?": the change-impact view of one project. For each of the project's newest recorded
// changes (a listing published from the app, the listing found changed, a version released, a
// marker of the owner) it compares a window of days before the change with one after it, per
// tracked market and for all markets together: ranks of the tracked keywords, a demand-weighted
// search score, store traffic and ratings, each with a signal, ending in a verdict. It shows what
// happened around a change, never that the change caused it.
//
// `build_change_impact_view` is read-only and synchronous (callers run it on the blocking pool).
// It takes the engine's database lock once for the project, once for the changes and once for the
// inputs of all changes together (read only for the merged day spans of their windows); the
// measures are then computed without the lock. Nothing is stored.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/rules/change_impact.hpp"
#include "vorlaquin/storage/board_read.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::rules {
struct ScoringTables;
}

namespace vorlaquin::engine {

class Engine;
class FieldSink;

// In wire order; the last one is set by the view for App Store text sent for an unreleased version.
enum class ImpactVerdict : std::uint8_t {
    improved,
    worse,
    no_clear_change,
    too_early,
    not_enough_data,
    waiting_for_release,
};
std::string_view impact_verdict_word(ImpactVerdict verdict);

// ---- the inputs of all changes, read once (for the merged day spans of their windows)

// A keyword's rank checks in one market. In the all-markets list the key is "{id}:{country}".
struct ImpactHistory {
    std::string key;  // the keyword id in decimal
    std::string label;
    std::vector<rules::RankCheck> checks;
};

struct ImpactInputs {
    std::vector<std::string> markets;  // the project's market order
    // Per market, the keywords that are not hidden, in board order.
    std::unordered_map<std::string, std::vector<ImpactHistory>> histories;
    // (keyword key, country) -> the board's record of that term, with its popularity readings.
    std::map<std::pair<std::string, std::string>, storage::BoardTermRecord> terms;
    std::set<std::string> listing_keyword_ids;  // listing section, not hidden
    // Per market, daily traffic in day order; "" holds the all-markets series.
    std::unordered_map<std::string, std::vector<rules::TrafficDay>> traffic;
    std::unordered_map<std::string, std::vector<rules::ImpactRatingPoint>> ratings;
    std::optional<Day> last_traffic_day;
};

// On the connection the caller holds. Spans must not overlap (merge_day_spans gives such).
storage::StorageResult<ImpactInputs> read_change_impact_inputs(
    storage::Connection& conn, std::int64_t project_id,
    std::span<const std::pair<Day, Day>> spans);

// ---- one change

struct ChangeWindows {
    rules::ImpactWindows windows;  // before and after, `days` long at most
    Day effective_day{};           // the live day when known, else the recorded day
    bool complete = false;         // the after window has fully passed
    bool waiting = false;          // App Store text sent for a version not released yet
};

// The windows of a change recorded on `recorded` (live on `live` when known).
ChangeWindows change_windows(Day recorded, std::optional<Day> live, std::uint32_t days, Day today,
                             bool waiting);

// The demand weight of each history (the board's demand frozen at the end of the before window).
std::vector<std::optional<std::uint8_t>> impact_demand_weights(
    const ImpactInputs& inputs, Store store, MetricDriver driver,
    const std::map<std::string, std::uint8_t>& floors, const rules::ScoringTables* tables,
    std::string_view country, std::span<const ImpactHistory> histories,
    const rules::ImpactWindows& windows);

// ---- the measures of one market (or of all markets: country "")

struct KeywordMoveView {
    std::string keyword_id;
    std::string label;
    std::string country;
    std::optional<std::uint32_t> before;  // none: not ranked
    std::optional<std::uint32_t> after;
    std::int64_t change = 0;
};

struct RankImpactView {
    rules::RankWindowSummary before;
    rules::RankWindowSummary after;
    std::uint32_t climbed = 0;
    std::uint32_t fell = 0;
    std::vector<KeywordMoveView> risers;
    std::vector<KeywordMoveView> fallers;
    rules::ImpactSignal signal = rules::ImpactSignal::unknown;
};

struct RatingImpactView {
    rules::RatingWindowSummary before;  // averages held rounded to 2 decimals
    rules::RatingWindowSummary after;
    std::optional<double> average_change;
    rules::ImpactSignal signal = rules::ImpactSignal::unknown;
};

struct MarketImpactView {
    std::string country;
    std::string name;
    ImpactVerdict verdict = ImpactVerdict::not_enough_data;
    RankImpactView ranks;
    rules::SearchScoreImpact search_score;
    rules::TrafficImpact traffic;
    RatingImpactView ratings;
};

struct MarketImpactInputs {
    std::span<const ImpactHistory> histories;
    std::span<const std::optional<std::uint8_t>> demands;  // by history
    const std::set<std::string>* listing_keyword_ids = nullptr;
    std::span<const rules::TrafficDay> traffic;
    std::span<const rules::ImpactRatingPoint> ratings;
};

MarketImpactView compute_market_impact(std::string_view country, std::string_view name,
                                       const MarketImpactInputs& inputs,
                                       const ChangeWindows& windows);

// ---- the view

struct ImpactWindowView {
    Day from{};
    Day to{};
    std::uint32_t days = 0;
};

struct ChangeEventView {
    std::int64_t id = 0;
    storage::ChangeKind kind = storage::ChangeKind::manual;
    Day day{};
    Day sent_day{};
    std::optional<Day> live_day;
    std::string label;
    std::optional<std::string> note;
    std::optional<std::string> version;
    std::vector<storage::ChangeFieldRow> fields;
    bool editable = false;
    std::vector<std::int64_t> overlaps;
    ImpactWindowView before;
    ImpactWindowView after;
    bool complete = false;
    ImpactVerdict verdict = ImpactVerdict::not_enough_data;
    MarketImpactView overall;
    std::vector<MarketImpactView> markets;
};

struct ChangeImpactView {
    std::int64_t project_id = 0;
    std::uint32_t days = 14;
    Day today{};
    bool traffic_connected = false;
    std::optional<Day> traffic_through;
    std::vector<ChangeEventView> events;  // newest effective day first
};

// 7 and 28 are kept; anything else (absent included) is 14.
std::uint32_t normalize_impact_days(std::optional<std::uint32_t> days);

// `invalid_input` for a bad id, `not_found` "project {id} not found", storage and scoring errors.
ApiResult<ChangeImpactView> build_change_impact_view(Engine& engine, std::string_view project_id,
                                                     std::optional<std::uint32_t> days);

// `ChangeImpactView` in declared key order, numbers rounded to one decimal (halves away from
// zero, non-finite and -0 as 0), rating averages as held.
void write_change_impact_view(FieldSink& sink, const ChangeImpactView& view);
void write_market_impact(FieldSink& sink, const MarketImpactView& market);

}  // namespace vorlaquin::engine
