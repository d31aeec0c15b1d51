// The overview views: the dashboard of every tracked app and the insights of one app, with what
// they share - a project's phrase data (one record per searched phrase in one market, with its
// rank history and demand), the measures of a day over those records, their change over a window
// and their 90-day trend, the ranked market list and the per-market search score.
//
// Everything here reads local data only and writes nothing. The phrase data of a project is kept
// in `Engine::overview_cache` for one day, one board fingerprint and one `metricDriver`; the
// cached data is immutable and shared by reference between the cache and every reader. Views run
// on the calling request (the blocking pool); each database read takes its connection for itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/time.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/rules/audit_tables.hpp"
#include "vorlaquin/rules/change_impact.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/overview_ranks.hpp"
#include "vorlaquin/storage/audit_scores.hpp"
#include "vorlaquin/storage/board_read.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::rules {
struct ScoringTables;
}

namespace vorlaquin::engine {

class Engine;
class FieldSink;

// The curve of a search's attention by rank; none: visibility is not computed.
using RankCurve = std::optional<std::span<const rules::CurvePoint>>;

// ---- phrase data

// One searched phrase in one market (a pair), owned by its first listing keyword, else by its
// first keyword.
struct PhraseRecord {
    std::string label;
    std::string country;
    std::string phrase;
    std::int64_t keyword_id = 0;
};

struct PhraseData {
    std::vector<PhraseRecord> records;  // keywords by id, each in the project's market order
    // One per record: the rank history (ascending by day) and the demand (0..100: the newest
    // popularity reading of the store's own source, else the estimated volume, else 0).
    std::vector<rules::PairHistory> pairs;
    std::vector<bool> has_popularity;  // the demand is a real popularity reading
    // The demand the board shows for the pair under the `metricDriver` setting.
    std::vector<std::optional<std::uint8_t>> board_demand;
    std::set<std::int64_t> listing_ids;  // listing keywords that own a record
};

// The records of a board read with a 126-day history: keywords by id (hidden ones skipped), each
// in market order, cells never checked skipped; a phrase met again in a market (compared
// lower-cased) goes to the first listing keyword that has it. `floors` is the store's popularity
// fetch floors.
PhraseData phrase_data_from_board(const storage::ProjectRow& project,
                                  std::span<const storage::BoardKeywordRecord> board,
                                  MetricDriver driver,
                                  const std::map<std::string, std::uint8_t>& floors,
                                  const rules::ScoringTables* tables);

// Served from the cache while the day, the board fingerprint and `metricDriver` are unchanged.
ApiResult<std::shared_ptr<const PhraseData>> load_phrase_data(Engine& engine,
                                                              const storage::ProjectRow& project,
                                                              Day today);

// The newest 126 daily audit totals of the project, oldest first.
ApiResult<std::vector<storage::AuditScorePoint>> read_audit_history(Engine& engine,
                                                                    std::int64_t project_id);
// The total of the last entry on or before `day`.
std::optional<std::uint8_t> audit_total_on(std::span<const storage::AuditScorePoint> history,
                                           Day day);

// The rank curve of the scoring data, when it carries one.
std::optional<std::vector<rules::CurvePoint>> overview_rank_curve(Engine& engine);
// The curve a project's measures use: none for a brainstorm project or one without a store app id.
RankCurve project_rank_curve(const storage::ProjectRow& project,
                             const std::optional<std::vector<rules::CurvePoint>>& curve);

// ---- measures

struct TopPair {
    std::int64_t keyword_id = 0;
    std::string label;
    std::string country;
    std::uint32_t rank = 0;
    bool listing = false;
};

struct OverviewMeasures {
    std::uint32_t phrases = 0;
    std::uint32_t ranked = 0;
    std::uint32_t top10 = 0;
    std::uint32_t top3 = 0;
    std::uint32_t top10_listing = 0;
    std::uint32_t top3_listing = 0;
    std::vector<TopPair> top_pairs;  // best rank first, at most 40
    std::optional<double> avg_rank;
    std::optional<double> visibility;
};

struct OverviewChange {
    std::uint32_t days = 0;
    std::optional<double> visibility;
    std::optional<std::int32_t> top10;
    std::optional<std::int32_t> top3;
    std::optional<double> avg_rank;  // negative: better
    std::optional<std::int32_t> audit;
};

struct OverviewPoint {
    Day day;
    std::optional<double> visibility;
    std::uint32_t top10 = 0;
    std::uint32_t phrases = 0;
};

// `totals` is `rank_visibility_on_day` over the same pairs and day; `records` and `pairs` are
// parallel (all of a project's, or a subset).
OverviewMeasures measures_on_day(const rules::OverviewTotals& totals,
                                 std::span<const PhraseRecord> records,
                                 std::span<const rules::PairHistory> pairs,
                                 const std::set<std::int64_t>& listing_ids, Day day);
// An empty audit history leaves `audit` null.
OverviewChange measures_change(std::span<const rules::PairHistory> pairs, RankCurve curve,
                               Day today, std::uint32_t days,
                               std::span<const storage::AuditScorePoint> audit);
// Daily from `today` - 90 to `today`: 91 points, oldest first.
std::vector<OverviewPoint> measures_trend(std::span<const rules::PairHistory> pairs,
                                          RankCurve curve, Day today);

// ---- markets and search scores

struct RivalShare {
    std::string app_id;
    std::string name;
    double share = 0;
};

struct MarketScoreView {
    std::string country;
    std::string name;
    Day as_of;
    double score = 0;
    std::optional<double> change7;
    std::optional<double> change30;
    std::optional<double> share_of_voice;  // the insights view fills the last three
    std::vector<RivalShare> rivals;
    std::uint32_t rival_count = 0;
};

// The project's markets known to its store's catalogue: the main market first, then by market
// potential, then by country code.
std::vector<const rules::MarketInfo*> ranked_markets(const storage::ProjectRow& project,
                                                     std::span<const std::string> codes);
// The records a market is scored over: its listing keywords' when it has any, else all of its.
std::vector<std::size_t> market_score_phrases(const rules::MarketInfo& market,
                                              const PhraseData& data);
// One row per market with a score, in the order given; none for a brainstorm project or one
// without a store app id.
std::vector<MarketScoreView> market_scores(const storage::ProjectRow& project,
                                           std::span<const rules::MarketInfo* const> markets,
                                           const PhraseData& data, Day today);

// ---- the dashboard

// Fractions; written as percentages.
struct OverviewTraffic {
    std::uint32_t days = 0;
    Day from;
    Day to;
    std::uint32_t days_reported = 0;
    std::uint64_t downloads = 0;
    std::uint64_t page_views = 0;
    std::optional<double> conversion;
    std::optional<double> downloads_change;
    std::optional<double> conversion_change;
};

// The traffic periods of 7, 30 and 90 days ending on the last day of `series` (ascending by day,
// one entry per day); empty for an empty series.
std::vector<OverviewTraffic> overview_traffic(std::span<const rules::TrafficDay> series);

struct DashboardApp {
    std::int64_t project_id = 0;
    std::string name;
    Store store = Store::apple;
    storage::ProjectKind kind = storage::ProjectKind::mine;
    std::optional<std::string> icon_url;
    std::string main_market;
    std::uint32_t markets = 0;
    std::optional<UtcTime> checked_at;
    OverviewMeasures now;
    std::optional<std::uint8_t> audit;
    std::vector<OverviewChange> changes;  // 7, 30 and 90 days
    std::vector<OverviewPoint> trend;
    bool traffic_connected = false;
    std::vector<OverviewTraffic> traffic;
    std::vector<MarketScoreView> scores;
};

struct DashboardView {
    Day today;
    bool visibility_available = false;
    std::vector<DashboardApp> apps;  // App Store projects first, then Google Play
};

// An app whose data cannot be read is left out with a warning; only the project list fails it.
ApiResult<DashboardView> build_dashboard_view(Engine& engine);

// ---- the insights of one app

struct NearTopPhrase {
    std::int64_t keyword_id = 0;
    std::string label;
    std::string country;
    std::string phrase;
    std::uint32_t rank = 0;
    std::uint8_t demand = 0;
    bool popularity = false;  // the demand is a real popularity reading, else an estimate
};

struct RankMoveView {
    std::int64_t keyword_id = 0;
    std::string label;
    std::string country;
    std::string phrase;
    std::optional<std::uint32_t> before;
    std::optional<std::uint32_t> after;
    std::int64_t change = 0;
    std::uint8_t demand = 0;
    bool popularity = false;
};

struct OverviewCountry {
    std::string country;
    std::string name;
    OverviewMeasures now;
    OverviewChange change;
};

struct AppInsightsView {
    std::string project_id;  // as the request gave it
    std::uint32_t days = 7;
    Day today;
    bool visibility_available = false;
    OverviewMeasures now;
    OverviewChange change;
    std::optional<std::uint8_t> audit;
    std::vector<OverviewPoint> trend;
    std::vector<OverviewCountry> countries;
    std::vector<MarketScoreView> scores;
    std::vector<NearTopPhrase> near_top;
    std::vector<RankMoveView> risers;
    std::vector<RankMoveView> fallers;
};

// `days`: 7 (the default) or 30.
ApiResult<AppInsightsView> build_app_insights_view(Engine& engine, std::string_view project_id,
                                                   std::optional<std::uint32_t> days);

// ---- writers (keys in the order of the result records)

void write_dashboard_view(FieldSink& sink, const DashboardView& view);
void write_app_insights_view(FieldSink& sink, const AppInsightsView& view);

}  // namespace vorlaquin::engine
