// The insights of one app: its measures now and per market, their change, the phrases near the
// top 10, the biggest moves and per market the search score with the share of voice.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/engine/views/overview.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::size_t kRivalDepth = 50;
constexpr std::size_t kShownRivals = 3;

struct InsightsReads {
    storage::ProjectRow project;
    std::vector<std::string> markets;
};

RankMoveView insights_move(const PhraseData& data, const rules::RankMove& move) {
    const auto& record = data.records[move.pair];
    return {record.keyword_id,
            record.label,
            record.country,
            record.phrase,
            move.before,
            move.after,
            move.change,
            data.pairs[move.pair].demand,
            data.has_popularity[move.pair]};
}

// The share of voice of the project's app over the market's used search results, and its
// biggest rivals: each result position k (0-based) catches weight / log2(k + 2).
void fill_share_of_voice(MarketScoreView& row, const PhraseData& data,
                         std::span<const std::size_t> selected, const LatestSerps& serps,
                         std::string_view own_id) {
    double own = 0;
    std::map<std::string, double> rivals;
    std::vector<const storage::SerpSnapshot*> used;
    for (const std::size_t i : selected) {
        const auto& record = data.records[i];
        const auto found = serps.find({record.keyword_id, record.country});
        if (found == serps.end()) continue;
        const auto& ids = found->second.result_ids;
        used.push_back(&found->second);
        const double weight =
            data.board_demand[i] ? static_cast<double>(*data.board_demand[i]) : 10.0;
        if (const auto at = std::find(ids.begin(), ids.end(), own_id); at != ids.end()) {
            own += weight / std::log2(static_cast<double>(at - ids.begin()) + 2.0);
        }
        for (std::size_t k = 0; k < ids.size() && k < kRivalDepth; ++k) {
            if (ids[k] == own_id) continue;
            rivals[ids[k]] += weight / std::log2(static_cast<double>(k) + 2.0);
        }
    }
    double total = own;
    for (const auto& [id, caught] : rivals) total += caught;
    if (!(total > 0)) return;
    row.share_of_voice = round_one_decimal(100.0 * own / total);
    row.rival_count = static_cast<std::uint32_t>(
        std::min<std::size_t>(rivals.size(), std::numeric_limits<std::uint32_t>::max()));
    std::vector<std::pair<std::string, double>> ranked(rivals.begin(), rivals.end());
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (ranked.size() > kShownRivals) ranked.resize(kShownRivals);
    for (auto& [id, caught] : ranked) {
        std::string name = id;
        for (const auto* serp : used) {
            const auto app = std::find_if(serp->top.begin(), serp->top.end(),
                                          [&](const AppSummary& a) { return a.id == id; });
            if (app != serp->top.end()) {
                name = app->name;
                break;
            }
        }
        row.rivals.push_back({id, std::move(name), round_one_decimal(100.0 * caught / total)});
    }
}

}  // namespace

ApiResult<AppInsightsView> build_app_insights_view(Engine& engine, std::string_view project_id,
                                                   std::optional<std::uint32_t> days) {
    const std::uint32_t window = days.value_or(7);
    if (window != 7 && window != 30) {
        return unexpected(
            api_error_invalid_input("days must be 7 or 30, not " + std::to_string(window)));
    }
    const auto id = VQ_TRY(parse_id("project", project_id));
    const auto reads = VQ_TRY(
        with_db(engine, [&](storage::Connection& conn) -> storage::StorageResult<InsightsReads> {
            InsightsReads r;
            r.project = VQ_TRY(storage::read_project(conn, id));
            r.markets = VQ_TRY(storage::list_project_markets(conn, id));
            return r;
        }));
    const auto& project = reads.project;
    AppInsightsView view;
    view.project_id = std::string(project_id);
    view.days = window;
    view.today = utc_day(engine.clock().now());
    const Day today = view.today;
    const auto data_ptr = VQ_TRY(load_phrase_data(engine, project, today));
    const auto& data = *data_ptr;
    const auto curve_points = overview_rank_curve(engine);
    view.visibility_available = curve_points.has_value();
    const RankCurve curve = project_rank_curve(project, curve_points);
    const auto audit = VQ_TRY(read_audit_history(engine, project.id));
    view.audit = audit_total_on(audit, today);
    const Day start = today - std::chrono::days(window);

    const auto moves = rules::rank_moves(data.pairs, start, today, curve);
    for (const auto& move : moves.risers) view.risers.push_back(insights_move(data, move));
    for (const auto& move : moves.fallers) view.fallers.push_back(insights_move(data, move));

    const auto markets = ranked_markets(project, reads.markets);
    for (const auto& near : rules::near_top_phrases(data.pairs, today)) {
        const auto& record = data.records[near.pair];
        view.near_top.push_back({record.keyword_id, record.label, record.country, record.phrase,
                                 near.rank, data.pairs[near.pair].demand,
                                 data.has_popularity[near.pair]});
    }

    view.now = measures_on_day(rules::rank_visibility_on_day(data.pairs, today, curve),
                               data.records, data.pairs, data.listing_ids, today);
    view.change = measures_change(data.pairs, curve, today, window, audit);
    view.trend = measures_trend(data.pairs, curve, today);

    for (const auto* market : markets) {
        std::vector<PhraseRecord> records;
        std::vector<rules::PairHistory> pairs;
        for (std::size_t i = 0; i < data.records.size(); ++i) {
            if (data.records[i].country != market->country) continue;
            records.push_back(data.records[i]);
            pairs.push_back(data.pairs[i]);
        }
        OverviewCountry country;
        country.country = market->country;
        country.name = market->name;
        country.now = measures_on_day(rules::rank_visibility_on_day(pairs, today, curve), records,
                                      pairs, data.listing_ids, today);
        country.change = measures_change(pairs, curve, today, window, {});
        view.countries.push_back(std::move(country));
    }

    view.scores = market_scores(project, markets, data, today);
    if (!view.scores.empty()) {
        const auto serps = VQ_TRY(load_latest_serps(engine, project.id));
        for (auto& row : view.scores) {
            const auto* market = rules::find_market(project.store, row.country);
            if (market == nullptr) continue;
            fill_share_of_voice(row, data, market_score_phrases(*market, data), serps,
                                project.store_app_id.value_or(""));
        }
    }
    return view;
}

}  // namespace vorlaquin::engine
