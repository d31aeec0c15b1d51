#include "vorlaquin/engine/views/term.hpp"

#include <algorithm>
#include <limits>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/checks/provenance.hpp"
#include "vorlaquin/engine/checks/volatility.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/engine/settings.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/netkit/store_link.hpp"
#include "vorlaquin/rules/brand_search.hpp"
#include "vorlaquin/rules/highlight.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/scoring_fingerprint.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/rules/text_fold.hpp"
#include "vorlaquin/rules/text_match.hpp"
#include "vorlaquin/storage/board_read.hpp"

namespace vorlaquin::engine {
namespace {

// The board's own read window: 60 days of history, previous values up to 6 days back.
constexpr std::uint32_t kTermHistoryDays = 60;
constexpr std::uint32_t kTermCompareDays = 6;
constexpr std::size_t kTermRivalScan = 10;
constexpr std::size_t kTermTopResults = 50;

struct TermReads {
    storage::ProjectRow project;
    std::vector<storage::BoardKeywordRecord> keywords;
};

std::vector<MatchRange> term_ranges(rules::MatchField field, std::optional<std::string_view> text,
                                    std::string_view phrase) {
    std::vector<MatchRange> out;
    for (const auto& r : rules::highlight_matches(field, text, phrase)) {
        out.push_back({field == rules::MatchField::title ? MatchField::title : MatchField::subtitle,
                       r.start, r.end});
    }
    return out;
}

}  // namespace

std::optional<SearchInfo> build_search_info(const storage::SerpSnapshot* latest,
                                            std::string_view phrase, std::string_view language,
                                            std::span<const storage::ResultCountDay> counts) {
    if (latest == nullptr) return std::nullopt;
    SearchInfo info;
    info.phrase = std::string(phrase);
    info.language = std::string(language);
    const auto row = std::find_if(counts.begin(), counts.end(),
                                  [&](const auto& c) { return c.day == latest->day; });
    if (row != counts.end() && row->result_count) {
        info.result_count = row->result_count;
    } else {
        info.result_count = static_cast<std::uint32_t>(
            std::min<std::size_t>(latest->result_ids.size(), std::numeric_limits<std::uint32_t>::max()));
    }
    info.unsure = row != counts.end() && row->unsure;
    std::uint64_t unsure_days = 0;
    for (const auto& c : counts) unsure_days += c.unsure ? 1 : 0;
    info.unsure_days = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(unsure_days, std::numeric_limits<std::uint32_t>::max()));
    return info;
}

std::vector<CompetitorRow> build_term_competitors(const storage::ProjectRow& project,
                                                  const storage::SerpSnapshot& latest,
                                                  bool listing) {
    const auto& own = project.store_app_id;
    std::optional<std::size_t> own_rank;
    if (own) {
        const auto it = std::find(latest.result_ids.begin(), latest.result_ids.end(), *own);
        if (it != latest.result_ids.end()) {
            own_rank = static_cast<std::size_t>(it - latest.result_ids.begin()) + 1;
        }
    }
    double weight = latest.volume ? std::max<double>(*latest.volume, 1) : 1;
    if (listing) weight *= 2;

    std::vector<CompetitorRow> rows;
    const std::size_t n = std::min(latest.top.size(), kTermRivalScan);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& app = latest.top[i];
        const std::size_t p = i + 1;
        const bool seen = std::any_of(latest.top.begin(), latest.top.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const AppSummary& e) {
                                          return e.store == app.store && e.id == app.id;
                                      });
        if (seen || (own && app.id == *own)) continue;
        const bool ahead = !own_rank || p < *own_rank;
        CompetitorRow row;
        row.app = netkit::sanitize_app_summary(app);
        row.relation = !own ? CompetitorRelation::top
                            : (ahead ? CompetitorRelation::losing_to : CompetitorRelation::ahead_of);
        row.ahead_count = ahead ? 1 : 0;
        row.behind_count = 1 - row.ahead_count;
        row.avg_rank = static_cast<double>(p);
        row.shared_phrases = 1;
        const double room = 11.0 - static_cast<double>(p);
        row.score = room * weight;
        if (own) {
            if (own_rank) {
                row.gap_score = p < *own_rank ? std::max(room, 0.0) * weight : 0.0;
            } else {
                row.gap_score = std::max(room, 0.0) * weight * 2;
            }
        }
        row.missing_count = own && !own_rank ? 1 : 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TermResult> build_term_results(const storage::ProjectRow& project,
                                           const storage::SerpSnapshot& latest,
                                           std::string_view phrase) {
    const auto terms = rules::non_generic_tokens(phrase);
    std::vector<TermResult> out;
    const std::size_t n = std::min(latest.top.size(), kTermTopResults);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& app = latest.top[i];
        TermResult r;
        r.position = static_cast<std::uint32_t>(i + 1);
        r.app = netkit::sanitize_app_summary(app);
        std::optional<std::string_view> subtitle;
        if (app.subtitle) subtitle = *app.subtitle;
        r.relevance = rules::name_match_strength(terms, app.name, subtitle);
        r.is_mine = project.store_app_id && app.id == *project.store_app_id;
        r.matches = term_ranges(rules::MatchField::title, app.name, phrase);
        auto more = term_ranges(rules::MatchField::subtitle, subtitle, phrase);
        r.matches.insert(r.matches.end(), more.begin(), more.end());
        out.push_back(std::move(r));
    }
    return out;
}

void mark_unsure_days(std::vector<RankPoint>& history,
                      std::span<const storage::ResultCountDay> counts) {
    for (auto& point : history) {
        point.unsure = std::any_of(counts.begin(), counts.end(), [&](const auto& c) {
            return c.unsure && format_day(c.day) == point.day;
        });
    }
}

ApiResult<TermDetail> term_view(Engine& engine, std::string_view project_id_text,
                                std::string_view keyword_id_text, std::string_view market_text) {
    const auto project_id = VQ_TRY(parse_id("project", project_id_text));
    const auto keyword_id = VQ_TRY(parse_id("keyword", keyword_id_text));
    const std::string market = ascii_lower(trim_unicode(market_text));
    const auto settings = VQ_TRY(load_settings(engine));
    const Day today = local_today(engine);
    const auto reads = VQ_TRY(with_db(engine, [&](storage::Connection& conn)
                                                  -> storage::StorageResult<TermReads> {
        TermReads r;
        r.project = VQ_TRY(storage::read_project(conn, project_id));
        r.keywords = VQ_TRY(storage::read_board(
            conn, project_id, storage::BoardWindow{today, kTermHistoryDays, kTermCompareDays}));
        return r;
    }));
    const auto& project = reads.project;

    const rules::MarketInfo* info = rules::find_market(project.store, market);
    if (info == nullptr) {
        return unexpected(api_error(codes::invalid_input, "unknown market \"" + market + "\""));
    }
    const auto record = std::find_if(reads.keywords.begin(), reads.keywords.end(),
                                     [&](const auto& k) { return k.keyword.id == keyword_id; });
    if (record == reads.keywords.end()) {
        return unexpected(
            api_error(codes::not_found, "keyword " + std::to_string(keyword_id) + " not found"));
    }
    const auto term = std::find_if(record->terms.begin(), record->terms.end(),
                                   [&](const auto& t) { return t.country == market; });
    if (term == record->terms.end()) {
        return unexpected(
            api_error(codes::not_found, "phrase for market " + market + " not found"));
    }
    const bool in_listing = record->keyword.section == storage::Section::listing;

    const Day check_day = term->latest ? term->latest->day : today;
    const Day history_start = term->history.empty() ? today : term->history.front().day;

    // The cell, from the board's own inputs.
    const auto densities = VQ_TRY(load_density_map(engine, project.store, check_day));
    const auto tables = scoring_bundle(engine);
    const auto floors = VQ_TRY(load_popularity_fetch_stats(engine, project.store, tables.get()));
    std::optional<Day> latest_check;
    if (term->latest) latest_check = term->latest->day;
    const auto calibration = store_calibration(densities, project.store, market, latest_check);
    std::optional<std::uint8_t> floor;
    if (auto it = floors.find(market); it != floors.end()) floor = it->second;
    const std::string brand = rules::brand_from_app_name(project.name);

    TermDetail detail;
    detail.cell = build_board_cell(project.store, settings.metric_driver, in_listing, *term,
                                   floor, calibration, tables.get(), brand);

    const auto latest = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_latest_snapshot(conn, project.store, market, term->phrase);
    }));
    const auto counts = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_result_counts(conn, project.store, market, term->phrase,
                                           history_start, check_day);
    }));
    detail.search = build_search_info(latest ? &*latest : nullptr, term->phrase,
                                      info->searchLanguage, counts);

    std::optional<StoredProvenance> stored;
    if (term->latest) {
        stored = VQ_TRY(read_estimate_provenance(engine, project.store, market, term->phrase,
                                                 term->latest->day));
    }
    std::optional<std::uint64_t> current_fp;
    if (tables) current_fp = rules::scoring_fingerprint(*tables);

    detail.cell.brand_search.reset();
    if (latest) {
        const double scale = stored ? stored->inputs.density.value
                                    : density_factor(densities, project.store, market, latest->day);
        std::vector<std::string> own_ids;
        if (project.store_app_id) own_ids.push_back(*project.store_app_id);
        detail.cell.brand_search = page_brand_search(*latest, project.store, own_ids, scale);
    }
    const auto coverage = VQ_TRY(collect_listing_coverage_map(engine, project));
    detail.cell.listing_cover.reset();
    if (auto it = coverage.find({keyword_id, market}); it != coverage.end()) {
        detail.cell.listing_cover = it->second;
    }
    mark_unsure_days(detail.cell.history, counts);

    if (stored) detail.provenance = provenance_view(*stored, current_fp);
    detail.volatility =
        VQ_TRY(serp_volatility(engine, project.store, market, term->phrase, check_day));
    if (latest) {
        detail.competitors = build_term_competitors(project, *latest, in_listing);
        detail.top = build_term_results(project, *latest, term->phrase);
        detail.checked_at = format_rfc3339_seconds(latest->checked_at);
    }
    detail.project_id = std::to_string(project_id);
    detail.keyword_id = std::to_string(keyword_id);
    detail.label = record->keyword.label;
    detail.market = info;
    return detail;
}

}  // namespace vorlaquin::engine
