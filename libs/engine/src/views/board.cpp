#include "vorlaquin/engine/views/board.hpp"

#include <algorithm>
#include <unordered_map>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/views/snapshot.hpp"
#include "vorlaquin/rules/brand_search.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/storage/keyword_avoid.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::uint32_t kBoardHistoryDays = 60;
constexpr std::uint32_t kBoardCompareDays = 6;
constexpr int kBoardDensityDays = 400;

struct BoardReads {
    storage::ProjectRow project;
    std::vector<storage::BoardKeywordRecord> keywords;
    std::vector<std::string> markets;
};

struct BoardTermKeyHash {
    std::size_t operator()(const TermKey& key) const {
        return std::hash<std::int64_t>{}(key.first) * 1'000'003 ^ std::hash<std::string>{}(key.second);
    }
};

// The element at index n/2 of the ascending values (the upper middle for an even count).
std::optional<std::uint64_t> board_upper_median(std::vector<std::uint64_t> values) {
    if (values.empty()) return std::nullopt;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

KeywordOrigin board_origin(storage::KeywordSource source) {
    return static_cast<KeywordOrigin>(static_cast<std::uint8_t>(source));
}

RowSummary board_row_summary(const std::map<std::string, Cell>& cells,
                             const std::string& main_market,
                             const std::vector<std::uint64_t>& review_pool,
                             const storage::KeywordRow& keyword) {
    RowSummary s;
    s.markets = static_cast<std::uint32_t>(cells.size());
    double volume_sum = 0, difficulty_sum = 0, popularity_sum = 0;
    std::uint32_t volumes = 0, difficulties = 0, popularities = 0;
    for (const auto& [country, cell] : cells) {
        if (cell.rank) {
            ++s.ranked;
            if (*cell.rank < 11) ++s.top10;
            if (!s.best_rank || *cell.rank < *s.best_rank) s.best_rank = cell.rank;
        }
        if (cell.estimate.volume) volume_sum += *cell.estimate.volume, ++volumes;
        if (cell.estimate.difficulty) difficulty_sum += *cell.estimate.difficulty, ++difficulties;
        if (cell.popularity) popularity_sum += cell.popularity->score, ++popularities;
    }
    if (volumes > 0) s.avg_volume = volume_sum / volumes;
    if (difficulties > 0) s.avg_difficulty = difficulty_sum / difficulties;
    if (popularities > 0) s.avg_popularity = popularity_sum / popularities;
    s.reviews_median = board_upper_median(review_pool);
    if (auto it = cells.find(main_market); it != cells.end()) {
        s.verdict = it->second.verdict;
    } else if (!cells.empty()) {
        s.verdict = cells.begin()->second.verdict;
    }
    s.added_at = format_rfc3339_seconds(keyword.created_at);
    return s;
}

}  // namespace

std::optional<BrandSearchInfo> page_brand_search(const storage::SerpSnapshot& page, Store store,
                                                 std::span<const std::string> own_ids,
                                                 double scale) {
    std::vector<rules::SearchResultApp> results;
    results.reserve(page.top.size());
    for (const auto& app : page.top) {
        rules::SearchResultApp r;
        r.id = app.id;
        r.name = app.name;
        if (app.subtitle) r.subtitle = *app.subtitle;
        if (app.developer) r.developer = *app.developer;
        r.rating_count = app.rating_count;
        r.installs = app.installs;
        results.push_back(r);
    }
    const rules::SearchResults search{page.phrase, store == Store::google, results};
    auto found = rules::detect_brand_search(search, own_ids, scale);
    if (!found) return std::nullopt;
    return BrandSearchInfo{std::move(found->leader_id), std::move(found->leader_name),
                           found->leader_ratings, found->difficulty_without_leader};
}

std::map<std::string, std::vector<CompetitorRow>> competitors_by_market(
    const storage::ProjectRow& project, std::span<const std::string> markets,
    const CompetitorTermFilter& listing_flags, const LatestSerps& latest) {
    std::map<std::string, std::vector<CompetitorRow>> out;
    for (const auto& country : markets) {
        out.insert_or_assign(country, rank_competitors(project, country, listing_flags, latest));
    }
    return out;
}

ApiResult<Board> board_view(Engine& engine, std::string_view project_id_text) {
    const auto project_id = VQ_TRY(parse_id("project", project_id_text));
    const auto settings = VQ_TRY(load_settings(engine));
    const Day today = local_today(engine);
    auto reads = VQ_TRY(with_db(engine, [&](storage::Connection& conn)
                                            -> storage::StorageResult<BoardReads> {
        BoardReads r;
        r.project = VQ_TRY(storage::read_project(conn, project_id));
        r.keywords = VQ_TRY(storage::read_board(
            conn, project_id, storage::BoardWindow{today, kBoardHistoryDays, kBoardCompareDays}));
        r.markets = VQ_TRY(storage::list_project_markets(conn, project_id));
        return r;
    }));
    const auto& project = reads.project;
    const auto latest = VQ_TRY(load_latest_serps(engine, project_id));

    const Day density_from = utc_day(engine.clock().now()) - std::chrono::days(kBoardDensityDays);
    const auto densities = VQ_TRY(load_density_map(engine, project.store, density_from));
    const auto tables = scoring_bundle(engine);
    const auto floors = VQ_TRY(load_popularity_fetch_stats(engine, project.store, tables.get()));

    const std::string brand = rules::brand_from_app_name(project.name);
    std::vector<std::string> own_ids;
    if (project.store_app_id) own_ids.push_back(*project.store_app_id);
    const auto coverage = VQ_TRY(collect_listing_coverage_map(engine, project));

    // Rating counts of the first ten results of each keyword's latest checks.
    std::unordered_map<std::int64_t, std::vector<std::uint64_t>> review_pools;
    std::unordered_map<TermKey, const storage::SerpSnapshot*, BoardTermKeyHash> latest_by_term;
    for (const auto& [key, page] : latest) {
        latest_by_term.emplace(key, &page);
        auto& pool = review_pools[key.first];
        const std::size_t n = std::min<std::size_t>(page.top.size(), 10);
        for (std::size_t i = 0; i < n; ++i) pool.push_back(page.top[i].rating_count);
    }

    Board board;
    board.sections = {{SectionId::listing, {}}, {SectionId::idea, {}}, {SectionId::hidden, {}}};
    CompetitorTermFilter listing_flags;
    static const std::vector<std::uint64_t> kNoReviews;
    for (const auto& record : reads.keywords) {
        const auto& keyword = record.keyword;
        const bool in_listing = keyword.section == storage::Section::listing;
        listing_flags[keyword.id] = in_listing;
        BoardRow row;
        row.keyword_id = std::to_string(keyword.id);
        row.label = keyword.label;
        row.source = board_origin(keyword.source);
        for (const auto& term : record.terms) {
            std::optional<std::uint8_t> floor;
            if (auto it = floors.find(term.country); it != floors.end()) floor = it->second;
            std::optional<Day> check_day;
            if (term.latest) check_day = term.latest->day;
            const auto calibration =
                store_calibration(densities, project.store, term.country, check_day);
            Cell cell = build_board_cell(project.store, settings.metric_driver, in_listing, term,
                                         floor, calibration, tables.get(), brand);
            if (auto it = latest_by_term.find({keyword.id, term.country});
                it != latest_by_term.end()) {
                const auto& page = *it->second;
                std::vector<std::uint64_t> top5;
                for (std::size_t i = 0; i < std::min<std::size_t>(page.top.size(), 5); ++i) {
                    top5.push_back(page.top[i].rating_count);
                }
                cell.top5_ratings = board_upper_median(std::move(top5));
                cell.brand_search = page_brand_search(
                    page, project.store, own_ids,
                    density_factor(densities, project.store, term.country, page.day));
            }
            if (auto it = coverage.find({keyword.id, term.country}); it != coverage.end()) {
                cell.listing_cover = it->second;
            }
            row.cells.insert_or_assign(term.country, std::move(cell));
        }
        const auto pool = review_pools.find(keyword.id);
        row.summary = board_row_summary(row.cells, project.main_country,
                                        pool != review_pools.end() ? pool->second : kNoReviews,
                                        keyword);
        const std::size_t section = keyword.hidden ? 2 : (in_listing ? 0 : 1);
        board.sections[section].rows.push_back(std::move(row));
    }

    const auto projects = VQ_TRY(with_db(
        engine, [](storage::Connection& conn) { return storage::list_projects(conn); }));
    const auto pairs = VQ_TRY(load_project_pairs(engine, projects));
    const auto busy = VQ_TRY(busy_project_ids(engine));
    board.project = VQ_TRY(project_summary(engine, project, pairs, busy, &latest));

    board.competitors_by_market = competitors_by_market(project, reads.markets, listing_flags, latest);
    if (auto it = board.competitors_by_market.find(project.main_country);
        it != board.competitors_by_market.end()) {
        board.competitors = it->second;
    } else {
        board.competitors = rank_competitors(project, project.main_country, listing_flags, latest);
    }

    for (const auto& country : reads.markets) {
        if (const auto* market = rules::find_market(project.store, country)) {
            board.markets.push_back(market);
        }
    }
    if (project.last_checked_at) board.checked_at = format_rfc3339_seconds(*project.last_checked_at);

    board.untracked_words = VQ_TRY(collect_untracked_words(engine, project, reads.keywords));
    board.listing_coverage =
        VQ_TRY(build_coverage_note(engine, project.kind, project.id, reads.keywords));
    const auto avoid = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_avoid_phrases(conn, project.id);
    }));
    for (const auto& entry : avoid) {
        board.avoid.push_back({entry.phrase, entry.note, format_rfc3339_seconds(entry.created_at)});
    }
    return board;
}

}  // namespace vorlaquin::engine
