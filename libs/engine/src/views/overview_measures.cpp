// The phrase data of a project (built from its board, cached per project) and the measures of
// the overview views over it.
#include <algorithm>
#include <limits>
#include <map>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/engine/views/overview.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/storage/board.hpp"
#include "vorlaquin/storage/board_read.hpp"
#include "vorlaquin/storage/keywords.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::uint32_t kPhraseHistoryDays = 126;
constexpr std::int32_t kAuditHistoryEntries = 126;
constexpr std::size_t kMaxTopPairs = 40;
constexpr int kTrendDays = 90;

// What the overview cache keeps per project.
struct PhraseCacheEntry {
    Day day;
    std::string fingerprint;
    MetricDriver driver = MetricDriver::estimate;
    std::shared_ptr<const PhraseData> data;
};

std::string phrase_cache_key(std::int64_t project_id) {
    return "phrases:" + std::to_string(project_id);
}

storage::PopularitySource phrase_native_source(Store store) {
    return store == Store::apple ? storage::PopularitySource::apple_ads
                                 : storage::PopularitySource::google_ads_planner;
}

// The board with a 126-day history: the metrics in four shards on pooled readers, the keywords
// and popularity on one more.
storage::StorageResult<std::vector<storage::BoardKeywordRecord>> read_phrase_board(
    const storage::DbHandle& db, std::int64_t project_id, Day today) {
    const storage::BoardWindow window{today, kPhraseHistoryDays, 0};
    auto metrics = VQ_TRY(storage::read_board_metrics_sharded(db, project_id, window));
    struct Rest {
        std::vector<storage::KeywordRow> keywords;
        storage::BoardPopularity popularity;
    };
    auto rest = VQ_TRY(
        storage::with_reader(db, [&](storage::Connection& conn) -> storage::StorageResult<Rest> {
            Rest r;
            r.keywords = VQ_TRY(storage::list_keywords(conn, project_id));
            r.popularity = VQ_TRY(storage::read_board_popularity(conn, project_id));
            return r;
        }));
    return storage::assemble_board(std::move(metrics), std::move(rest.keywords), rest.popularity);
}

}  // namespace

PhraseData phrase_data_from_board(const storage::ProjectRow& project,
                                  std::span<const storage::BoardKeywordRecord> board,
                                  MetricDriver driver, const FloorMap& floors,
                                  const rules::ScoringTables* tables) {
    PhraseData data;
    std::map<storage::BoardPhraseKey, std::size_t> index;
    for (const auto& record : board) {
        const auto& keyword = record.keyword;
        if (keyword.hidden) continue;
        const bool listing = keyword.section == storage::Section::listing;
        for (const auto& term : record.terms) {
            if (!term.latest) continue;
            auto key = storage::board_phrase_key(term.country, term.phrase);
            if (const auto found = index.find(key); found != index.end()) {
                auto& owner = data.records[found->second];
                if (listing && !data.listing_ids.contains(owner.keyword_id)) {
                    owner.keyword_id = keyword.id;
                    owner.label = keyword.label;
                    data.listing_ids.insert(keyword.id);
                }
                continue;
            }
            index.emplace(std::move(key), data.records.size());
            data.records.push_back({keyword.label, term.country, term.phrase, keyword.id});
            if (listing) data.listing_ids.insert(keyword.id);

            rules::PairHistory pair;
            pair.history.reserve(term.history.size() + 1);
            for (const auto& point : term.history) pair.history.emplace_back(point.day, point.rank);
            if (pair.history.empty() || pair.history.back().first < term.latest->day) {
                pair.history.emplace_back(term.latest->day, term.latest->rank);
            }
            const auto native =
                newest_observation(term.popularity, phrase_native_source(project.store));
            pair.demand = native ? native->score : term.latest->volume.value_or(0);
            data.pairs.push_back(std::move(pair));
            data.has_popularity.push_back(native.has_value());

            std::optional<std::uint8_t> floor;
            if (const auto it = floors.find(term.country); it != floors.end()) floor = it->second;
            data.board_demand.push_back(
                cell_demand(project.store, driver, term, term.latest->volume, floor, tables).value);
        }
    }
    return data;
}

namespace {

std::int32_t count_change(std::uint32_t now, std::uint32_t then) {
    const std::int64_t diff = std::int64_t{now} - std::int64_t{then};
    if (diff > std::numeric_limits<std::int32_t>::max() ||
        diff < std::numeric_limits<std::int32_t>::min()) {
        return 0;
    }
    return static_cast<std::int32_t>(diff);
}

// `today` - `days`, or the earliest day when that cannot be formed.
Day days_before(Day today, std::uint32_t days) {
    const std::int64_t start = std::int64_t{today.time_since_epoch().count()} - days;
    if (start < std::int64_t{Day::min().time_since_epoch().count()}) return Day::min();
    return today - std::chrono::days(days);
}

std::uint32_t saturating_count(std::size_t n) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

ApiResult<std::shared_ptr<const PhraseData>> load_phrase_data(Engine& engine,
                                                              const storage::ProjectRow& project,
                                                              Day today) {
    auto fingerprint = storage::with_reader(engine.db, [&](storage::Connection& conn) {
        return storage::read_board_fingerprint(conn, project.id);
    });
    if (!fingerprint) return unexpected(storage_error_to_api(std::move(fingerprint).error()));
    const auto settings = VQ_TRY(load_settings(engine));
    const auto key = phrase_cache_key(project.id);
    if (const auto cached = engine.overview_cache.get<PhraseCacheEntry>(key)) {
        if (cached->day == today && cached->fingerprint == *fingerprint &&
            cached->driver == settings.metric_driver) {
            return cached->data;
        }
    }

    auto board = read_phrase_board(engine.db, project.id, today);
    if (!board) return unexpected(storage_error_to_api(std::move(board).error()));
    const auto tables = scoring_bundle(engine);
    const auto floors = VQ_TRY(load_popularity_fetch_stats(engine, project.store, tables.get()));
    auto data = std::make_shared<const PhraseData>(
        phrase_data_from_board(project, *board, settings.metric_driver, floors, tables.get()));
    engine.overview_cache.put<PhraseCacheEntry>(
        key, std::make_shared<const PhraseCacheEntry>(
                 PhraseCacheEntry{today, std::move(*fingerprint), settings.metric_driver, data}));
    return data;
}

ApiResult<std::vector<storage::AuditScorePoint>> read_audit_history(Engine& engine,
                                                                    std::int64_t project_id) {
    return with_db(engine, [&](storage::Connection& conn) {
        return storage::list_audit_scores(conn, project_id, kAuditHistoryEntries);
    });
}

std::optional<std::uint8_t> audit_total_on(std::span<const storage::AuditScorePoint> history,
                                           Day day) {
    std::optional<std::uint8_t> total;
    for (const auto& entry : history) {
        if (day < entry.day) break;
        total = entry.total;
    }
    return total;
}

std::optional<std::vector<rules::CurvePoint>> overview_rank_curve(Engine& engine) {
    const auto tables = scoring_bundle(engine);
    if (!tables || !tables->audit_v2 || tables->audit_v2->visibility.empty()) return std::nullopt;
    return tables->audit_v2->visibility;
}

RankCurve project_rank_curve(const storage::ProjectRow& project,
                             const std::optional<std::vector<rules::CurvePoint>>& curve) {
    if (!curve || !project.store_app_id || project.kind == storage::ProjectKind::brainstorm) {
        return std::nullopt;
    }
    return std::span<const rules::CurvePoint>(*curve);
}

OverviewMeasures measures_on_day(const rules::OverviewTotals& totals,
                                 std::span<const PhraseRecord> records,
                                 std::span<const rules::PairHistory> pairs,
                                 const std::set<std::int64_t>& listing_ids, Day day) {
    OverviewMeasures m;
    m.phrases = totals.checked;
    m.ranked = totals.ranked;
    m.top10 = totals.top10;
    m.top3 = totals.top3;
    m.avg_rank = totals.avg_rank;
    m.visibility = totals.visibility;
    std::size_t top10_listing = 0, top3_listing = 0;
    for (std::size_t i = 0; i < records.size() && i < pairs.size(); ++i) {
        const auto rank = rules::rank_on_day(pairs[i], day);
        if (!rank || !*rank || **rank < 1 || **rank > 10) continue;
        const bool listing = listing_ids.contains(records[i].keyword_id);
        if (listing) {
            ++top10_listing;
            if (**rank < 4) ++top3_listing;
        }
        m.top_pairs.push_back(
            {records[i].keyword_id, records[i].label, records[i].country, **rank, listing});
    }
    m.top10_listing = saturating_count(top10_listing);
    m.top3_listing = saturating_count(top3_listing);
    std::stable_sort(m.top_pairs.begin(), m.top_pairs.end(),
                     [](const TopPair& a, const TopPair& b) {
                         if (a.rank != b.rank) return a.rank < b.rank;
                         if (a.label != b.label) return a.label < b.label;
                         return a.country < b.country;
                     });
    if (m.top_pairs.size() > kMaxTopPairs) m.top_pairs.resize(kMaxTopPairs);
    return m;
}

OverviewChange measures_change(std::span<const rules::PairHistory> pairs, RankCurve curve,
                               Day today, std::uint32_t days,
                               std::span<const storage::AuditScorePoint> audit) {
    OverviewChange change;
    change.days = days;
    const Day start = days_before(today, days);
    const auto now = rules::rank_visibility_on_day(pairs, today, curve);
    const auto then = rules::rank_visibility_on_day(pairs, start, curve);
    if (then.checked > 0) {
        if (now.visibility && then.visibility) {
            change.visibility = round_one_decimal(*now.visibility - *then.visibility);
        }
        change.top10 = count_change(now.top10, then.top10);
        change.top3 = count_change(now.top3, then.top3);
        if (now.avg_rank && then.avg_rank) change.avg_rank = *now.avg_rank - *then.avg_rank;
    }
    const auto audit_now = audit_total_on(audit, today);
    const auto audit_then = audit_total_on(audit, start);
    if (audit_now && audit_then)
        change.audit = std::int32_t{*audit_now} - std::int32_t{*audit_then};
    return change;
}

std::vector<OverviewPoint> measures_trend(std::span<const rules::PairHistory> pairs,
                                          RankCurve curve, Day today) {
    std::vector<OverviewPoint> trend;
    trend.reserve(kTrendDays + 1);
    for (int back = kTrendDays; back >= 0; --back) {
        const Day day = days_before(today, static_cast<std::uint32_t>(back));
        const auto totals = rules::rank_visibility_on_day(pairs, day, curve);
        trend.push_back({day, totals.visibility, totals.top10, totals.checked});
    }
    return trend;
}

}  // namespace vorlaquin::engine
