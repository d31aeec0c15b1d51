#include "vorlaquin/engine/views/writers.hpp"

#include <cstddef>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/base/time.hpp"
#include "vorlaquin/rules/market_potential.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::engine {
namespace {

template <class E, std::size_t N>
std::string_view word(const std::string_view (&names)[N], E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::string_view("unknown");
}

void store_word(FieldSink& sink, Store store) {
    sink.text(store == Store::google ? std::string_view("google") : std::string_view("apple"));
}

void text_list(FieldSink& sink, const std::vector<std::string>& items) {
    sink.begin_array();
    for (const auto& item : items) sink.text(std::string_view(item));
    sink.end_array();
}

void time_or_null(FieldSink& sink, const std::optional<UtcTime>& time) {
    if (time) {
        sink.text(format_rfc3339_seconds(*time));
    } else {
        sink.null();
    }
}

// A fraction written as a percent to one decimal; unknown figures stay null.
void percent_or_null(FieldSink& sink, const std::optional<double>& fraction) {
    if (fraction) {
        sink.one_decimal(*fraction * 100.0);
    } else {
        sink.null();
    }
}

void write_point(FieldSink& sink, const RankPoint& point) {
    sink.begin_object();
    sink.key("day");
    sink.text(point.day);
    sink.key("rank");
    sink.unsigned_integer(point.rank);
    sink.key("volume");
    sink.unsigned_integer(point.volume);
    sink.key("difficulty");
    sink.unsigned_integer(point.difficulty);
    sink.key("unsure");
    sink.boolean(point.unsure);
    sink.end_object();
}

void write_competitor_row(FieldSink& sink, const CompetitorRow& row) {
    sink.begin_object();
    sink.key("app");
    write_app_summary(sink, row.app);
    sink.key("relation");
    sink.text(word(kCompetitorRelationNames, row.relation));
    sink.key("aheadCount");
    sink.unsigned_integer(std::uint64_t{row.ahead_count});
    sink.key("behindCount");
    sink.unsigned_integer(std::uint64_t{row.behind_count});
    sink.key("avgRank");
    sink.one_decimal(row.avg_rank);
    sink.key("sharedPhrases");
    sink.unsigned_integer(std::uint64_t{row.shared_phrases});
    sink.key("score");
    sink.one_decimal(row.score);
    sink.key("missingCount");
    sink.unsigned_integer(std::uint64_t{row.missing_count});
    sink.key("gapScore");
    sink.one_decimal(row.gap_score);
    sink.end_object();
}

void write_row_summary(FieldSink& sink, const RowSummary& summary) {
    sink.begin_object();
    sink.key("top10");
    sink.unsigned_integer(std::uint64_t{summary.top10});
    sink.key("ranked");
    sink.unsigned_integer(std::uint64_t{summary.ranked});
    sink.key("markets");
    sink.unsigned_integer(std::uint64_t{summary.markets});
    sink.key("bestRank");
    sink.unsigned_integer(summary.best_rank);
    sink.key("avgVolume");
    sink.whole(summary.avg_volume);
    sink.key("avgDifficulty");
    sink.whole(summary.avg_difficulty);
    sink.key("avgPopularity");
    sink.whole(summary.avg_popularity);
    sink.key("reviewsMedian");
    sink.unsigned_integer(summary.reviews_median);
    sink.key("verdict");
    sink.text(word(kCellVerdictNames, summary.verdict));
    sink.key("addedAt");
    sink.text(summary.added_at);
    sink.end_object();
}

void write_board_row(FieldSink& sink, const BoardRow& row) {
    sink.begin_object();
    sink.key("keywordId");
    sink.text(row.keyword_id);
    sink.key("label");
    sink.text(row.label);
    sink.key("source");
    sink.text(word(kKeywordOriginNames, row.source));
    sink.key("cells");
    sink.begin_object();
    for (const auto& [country, cell] : row.cells) {
        sink.key(country);
        write_cell(sink, cell);
    }
    sink.end_object();
    sink.key("summary");
    write_row_summary(sink, row.summary);
    sink.end_object();
}

void write_coverage_items(FieldSink& sink, const std::vector<CoverageItem>& items) {
    sink.begin_array();
    for (const auto& item : items) {
        sink.begin_object();
        sink.key("keywordId");
        sink.text(item.keyword_id);
        sink.key("label");
        sink.text(item.label);
        sink.key("markets");
        text_list(sink, item.markets);
        sink.key("section");
        sink.text(word(kSectionIdNames, item.section));
        sink.end_object();
    }
    sink.end_array();
}

void write_search_info(FieldSink& sink, const SearchInfo& search) {
    sink.begin_object();
    sink.key("phrase");
    sink.text(search.phrase);
    sink.key("language");
    sink.text(search.language);
    sink.key("resultCount");
    sink.unsigned_integer(search.result_count);
    sink.key("unsure");
    sink.boolean(search.unsure);
    sink.key("unsureDays");
    sink.unsigned_integer(std::uint64_t{search.unsure_days});
    sink.end_object();
}

void write_provenance(FieldSink& sink, const EstimateProvenanceView& p) {
    sink.begin_object();
    sink.key("confidence");
    sink.text(word(kEstimateConfidenceNames, p.confidence));
    sink.key("metricsVersion");
    sink.unsigned_integer(std::uint64_t{p.metrics_version});
    sink.key("bundleVersion");
    sink.unsigned_integer(p.bundle_version);
    sink.key("formula");
    sink.text(p.formula);
    sink.key("scoringFingerprint");
    sink.text(p.scoring_fingerprint);
    sink.key("olderFormula");
    sink.boolean(p.older_formula);
    sink.key("computedAt");
    sink.text(p.computed_at);
    sink.key("resultCount");
    sink.unsigned_integer(std::uint64_t{p.result_count});
    sink.key("topConsidered");
    sink.unsigned_integer(std::uint64_t{p.top_considered});
    sink.key("withDetails");
    sink.unsigned_integer(std::uint64_t{p.with_details});
    sink.key("autocomplete");
    sink.text(word(kAutocompleteOutcomeNames, p.autocomplete));
    sink.key("autocompletePrefix");
    sink.unsigned_integer(p.autocomplete_prefix);
    sink.key("autocompletePosition");
    sink.unsigned_integer(p.autocomplete_position);
    sink.key("densityPct");
    sink.one_decimal(p.density * 100.0);
    sink.key("densitySource");
    sink.text(word(kDensityOriginNames, p.density_source));
    sink.end_object();
}

void write_term_result(FieldSink& sink, const TermResult& result) {
    sink.begin_object();
    sink.key("position");
    sink.unsigned_integer(std::uint64_t{result.position});
    sink.key("app");
    write_app_summary(sink, result.app);
    sink.key("relevance");
    sink.one_decimal(widen_float(result.relevance));
    sink.key("isMine");
    sink.boolean(result.is_mine);
    sink.key("matches");
    sink.begin_array();
    for (const auto& match : result.matches) {
        sink.begin_object();
        sink.key("field");
        sink.text(word(kMatchFieldNames, match.field));
        sink.key("start");
        sink.unsigned_integer(std::uint64_t{match.start});
        sink.key("end");
        sink.unsigned_integer(std::uint64_t{match.end});
        sink.end_object();
    }
    sink.end_array();
    sink.end_object();
}

void write_alerts(FieldSink& sink, const AlertSettings& alerts) {
    sink.begin_object();
    sink.key("enabled");
    sink.boolean(alerts.enabled);
    sink.key("threshold");
    sink.unsigned_integer(std::uint64_t{alerts.threshold});
    sink.key("osNotifications");
    sink.boolean(alerts.os_notifications);
    sink.key("onlyTop");
    sink.unsigned_integer(std::uint64_t{alerts.only_top});
    sink.key("crossTop3");
    sink.boolean(alerts.cross_top3);
    sink.key("crossTop10");
    sink.boolean(alerts.cross_top10);
    sink.key("confirmDrops");
    sink.boolean(alerts.confirm_drops);
    sink.end_object();
}

}  // namespace

void write_app_summary(FieldSink& sink, const AppSummary& app) {
    sink.begin_object();
    sink.key("store");
    store_word(sink, app.store);
    sink.key("id");
    sink.text(app.id);
    sink.key("name");
    sink.text(app.name);
    sink.key("subtitle");
    sink.text(app.subtitle);
    sink.key("developer");
    sink.text(app.developer);
    sink.key("iconUrl");
    sink.text(app.icon_url);
    sink.key("storeUrl");
    sink.text(app.store_url);
    sink.key("genre");
    sink.text(app.genre);
    sink.key("ratingCount");
    sink.unsigned_integer(app.rating_count);
    sink.key("rating");
    if (app.rating) {
        sink.one_decimal(widen_float(*app.rating));
    } else {
        sink.null();
    }
    sink.key("installs");
    sink.unsigned_integer(app.installs);
    sink.end_object();
}

void write_app_summaries(FieldSink& sink, std::span<const AppSummary> apps) {
    sink.begin_array();
    for (const auto& app : apps) write_app_summary(sink, app);
    sink.end_array();
}

void write_app_facts(FieldSink& sink, const AppFactsView& facts) {
    sink.begin_object();
    sink.key("id");
    sink.text(facts.id);
    sink.key("releasedAt");
    sink.text(facts.released_at);
    sink.key("updatedAt");
    sink.text(facts.updated_at);
    sink.key("version");
    sink.text(facts.version);
    sink.key("price");
    sink.text(facts.price);
    sink.key("ratingCount");
    sink.unsigned_integer(facts.rating_count);
    sink.key("ratingsPerDay");
    sink.number(facts.ratings_per_day);
    sink.end_object();
}

void write_app_facts_list(FieldSink& sink, std::span<const AppFactsView> facts) {
    sink.begin_array();
    for (const auto& row : facts) write_app_facts(sink, row);
    sink.end_array();
}

void write_market_info(FieldSink& sink, const rules::MarketInfo& market) {
    sink.begin_object();
    sink.key("store");
    store_word(sink, market.store);
    sink.key("country");
    sink.text(market.country);
    sink.key("name");
    sink.text(market.name);
    sink.key("region");
    sink.text(rules::region_wire_name(market.region));
    sink.key("appleStorefrontId");
    sink.unsigned_integer(market.appleStorefrontId);
    sink.key("appleLanguageId");
    sink.unsigned_integer(market.appleLanguageId);
    sink.key("searchLanguage");
    sink.text(market.searchLanguage);
    sink.key("listingLocales");
    text_list(sink, market.listingLocales);
    sink.key("englishSearch");
    sink.boolean(market.englishSearch);
    sink.key("keywordLocale");
    sink.text(market.keywordLocale);
    sink.key("featured");
    sink.boolean(market.featured);
    sink.key("populationM");
    sink.one_decimal(market.populationM);
    sink.key("smartphoneUsersM");
    sink.one_decimal(market.smartphoneUsersM);
    sink.key("platformSharePct");
    percent_or_null(sink, market.platformSharePct);
    sink.key("gdpPppPerCapita");
    sink.whole(market.gdpPppPerCapita);
    sink.key("accessPct");
    sink.one_decimal(market.accessPct * 100.0);
    sink.key("accessNote");
    sink.text(market.accessNote);
    sink.key("potential");
    sink.one_decimal(rules::market_potential(market));
    sink.end_object();
}

void write_market_list(FieldSink& sink, Store store) {
    sink.begin_array();
    for (const auto& market : rules::market_catalogue(store)) write_market_info(sink, market);
    sink.end_array();
}

void write_project_summary(FieldSink& sink, const ProjectSummary& p) {
    sink.begin_object();
    sink.key("id");
    sink.text(p.id);
    sink.key("store");
    store_word(sink, p.store);
    sink.key("kind");
    sink.text(word(kProjectKindNames, p.kind));
    sink.key("name");
    sink.text(p.name);
    sink.key("appId");
    sink.text(p.app_id);
    sink.key("iconUrl");
    sink.text(p.icon_url);
    sink.key("developer");
    sink.text(p.developer);
    sink.key("folderId");
    sink.text(p.folder_id);
    sink.key("order");
    sink.signed_integer(p.order);
    sink.key("markets");
    text_list(sink, p.markets);
    sink.key("mainMarket");
    sink.text(p.main_market);
    sink.key("brief");
    sink.text(p.brief);
    sink.key("autoCheck");
    sink.text(word(kCheckScheduleNames, p.auto_check));
    sink.key("keywordCount");
    sink.unsigned_integer(std::uint64_t{p.keyword_count});
    sink.key("top10Count");
    sink.unsigned_integer(std::uint64_t{p.top10_count});
    sink.key("checkedAt");
    sink.text(p.checked_at);
    sink.key("busy");
    sink.boolean(p.busy);
    sink.key("checkedPhrases");
    sink.unsigned_integer(std::uint64_t{p.checked_phrases});
    sink.key("uncheckedPhrases");
    sink.unsigned_integer(std::uint64_t{p.unchecked_phrases});
    sink.key("auditStep");
    sink.text(word(kOptimizerStepNames, p.audit_step));
    sink.key("pairedWith");
    sink.text(p.paired_with);
    sink.key("pairSuggestion");
    sink.text(p.pair_suggestion);
    sink.end_object();
}

void write_cell(FieldSink& sink, const Cell& cell) {
    sink.begin_object();
    sink.key("phrase");
    sink.text(cell.phrase);
    sink.key("rank");
    sink.unsigned_integer(cell.rank);
    sink.key("prevRank");
    sink.unsigned_integer(cell.prev_rank);
    sink.key("history");
    sink.begin_array();
    for (const auto& point : cell.history) write_point(sink, point);
    sink.end_array();
    sink.key("estimate");
    sink.begin_object();
    sink.key("volume");
    sink.unsigned_integer(cell.estimate.volume);
    sink.key("difficulty");
    sink.unsigned_integer(cell.estimate.difficulty);
    sink.end_object();
    sink.key("popularity");
    if (cell.popularity) {
        sink.begin_object();
        sink.key("score");
        sink.unsigned_integer(std::uint64_t{cell.popularity->score});
        sink.key("raw");
        sink.whole(cell.popularity->raw);
        sink.key("source");
        sink.text(word(kPopularitySourceNames, cell.popularity->source));
        sink.end_object();
    } else {
        sink.null();
    }
    sink.key("verdict");
    sink.text(word(kCellVerdictNames, cell.verdict));
    sink.key("checked");
    sink.boolean(cell.checked);
    sink.key("overridden");
    sink.boolean(cell.overridden);
    sink.key("opportunity");
    sink.unsigned_integer(cell.opportunity);
    sink.key("demandSource");
    sink.text(word(kAdsDemandBasisNames, cell.demand_source));
    sink.key("calibration");
    sink.text(word(kEstimateCalibrationNames, cell.calibration));
    sink.key("top5Ratings");
    sink.unsigned_integer(cell.top5_ratings);
    sink.key("popState");
    sink.text(word(kPopularityStateNames, cell.pop_state));
    sink.key("popFloor");
    sink.unsigned_integer(cell.pop_floor);
    sink.key("demand");
    sink.unsigned_integer(cell.demand);
    sink.key("popLastReported");
    if (cell.pop_last_reported) {
        sink.begin_object();
        sink.key("score");
        sink.unsigned_integer(std::uint64_t{cell.pop_last_reported->score});
        sink.key("day");
        sink.text(cell.pop_last_reported->day);
        sink.end_object();
    } else {
        sink.null();
    }
    sink.key("brandSearch");
    if (cell.brand_search) {
        const BrandSearchInfo& brand = *cell.brand_search;
        sink.begin_object();
        sink.key("leaderId");
        sink.text(brand.leader_id);
        sink.key("leaderName");
        sink.text(brand.leader_name);
        sink.key("leaderRatings");
        sink.unsigned_integer(brand.leader_ratings);
        sink.key("difficultyWithoutLeader");
        sink.unsigned_integer(brand.difficulty_without_leader);
        sink.end_object();
    } else {
        sink.null();
    }
    sink.key("listingCover");
    if (cell.listing_cover) {
        sink.text(word(kListingCoverNames, *cell.listing_cover));
    } else {
        sink.null();
    }
    sink.end_object();
}

void write_competitor_rows(FieldSink& sink, std::span<const CompetitorRow> rows) {
    sink.begin_array();
    for (const auto& row : rows) write_competitor_row(sink, row);
    sink.end_array();
}

void write_board(FieldSink& sink, const Board& board) {
    sink.begin_object();
    sink.key("project");
    write_project_summary(sink, board.project);
    sink.key("markets");
    sink.begin_array();
    for (const rules::MarketInfo* market : board.markets) {
        if (market != nullptr) write_market_info(sink, *market);
    }
    sink.end_array();
    sink.key("sections");
    sink.begin_array();
    for (const auto& section : board.sections) {
        sink.begin_object();
        sink.key("id");
        sink.text(word(kSectionIdNames, section.id));
        sink.key("rows");
        sink.begin_array();
        for (const auto& row : section.rows) write_board_row(sink, row);
        sink.end_array();
        sink.end_object();
    }
    sink.end_array();
    sink.key("competitors");
    write_competitor_rows(sink, board.competitors);
    sink.key("competitorsByMarket");
    sink.begin_object();
    for (const auto& [country, rows] : board.competitors_by_market) {
        sink.key(country);
        write_competitor_rows(sink, rows);
    }
    sink.end_object();
    sink.key("checkedAt");
    sink.text(board.checked_at);
    sink.key("avoid");
    sink.begin_array();
    for (const auto& avoid : board.avoid) {
        sink.begin_object();
        sink.key("phrase");
        sink.text(avoid.phrase);
        sink.key("note");
        sink.text(avoid.note);
        sink.key("createdAt");
        sink.text(avoid.created_at);
        sink.end_object();
    }
    sink.end_array();
    sink.key("untrackedWords");
    sink.begin_array();
    for (const auto& untracked : board.untracked_words) {
        sink.begin_object();
        sink.key("word");
        sink.text(untracked.word);
        sink.key("field");
        sink.text(word(kWordFieldNames, untracked.field));
        sink.key("phrase");
        sink.text(untracked.phrase);
        sink.end_object();
    }
    sink.end_array();
    sink.key("listingCoverage");
    if (board.listing_coverage) {
        sink.begin_object();
        sink.key("since");
        sink.text(board.listing_coverage->since);
        sink.key("nowCovered");
        write_coverage_items(sink, board.listing_coverage->now_covered);
        sink.key("noLongerCovered");
        write_coverage_items(sink, board.listing_coverage->no_longer_covered);
        sink.end_object();
    } else {
        sink.null();
    }
    sink.end_object();
}

void write_term_detail(FieldSink& sink, const TermDetail& detail) {
    sink.begin_object();
    sink.key("projectId");
    sink.text(detail.project_id);
    sink.key("keywordId");
    sink.text(detail.keyword_id);
    sink.key("label");
    sink.text(detail.label);
    sink.key("market");
    if (detail.market != nullptr) {
        write_market_info(sink, *detail.market);
    } else {
        sink.null();
    }
    sink.key("cell");
    write_cell(sink, detail.cell);
    sink.key("search");
    if (detail.search) {
        write_search_info(sink, *detail.search);
    } else {
        sink.null();
    }
    sink.key("provenance");
    if (detail.provenance) {
        write_provenance(sink, *detail.provenance);
    } else {
        sink.null();
    }
    sink.key("top");
    sink.begin_array();
    for (const auto& result : detail.top) write_term_result(sink, result);
    sink.end_array();
    sink.key("competitors");
    write_competitor_rows(sink, detail.competitors);
    sink.key("checkedAt");
    sink.text(detail.checked_at);
    sink.key("volatility");
    sink.unsigned_integer(detail.volatility);
    sink.end_object();
}

void write_job(FieldSink& sink, const Job& job) {
    sink.begin_object();
    sink.key("id");
    sink.text(std::to_string(job.id));
    sink.key("kind");
    sink.text(job_kind_name(job.kind));
    sink.key("projectId");
    if (job.project_id) {
        sink.text(std::to_string(*job.project_id));
    } else {
        sink.null();
    }
    sink.key("label");
    sink.text(job.label);
    sink.key("status");
    sink.text(job_status_name(job.status));
    sink.key("done");
    sink.unsigned_integer(std::uint64_t{job.done});
    sink.key("total");
    sink.unsigned_integer(std::uint64_t{job.total});
    sink.key("etaSeconds");
    sink.unsigned_integer(job.eta_seconds);
    sink.key("startedAt");
    time_or_null(sink, job.started_at);
    sink.key("finishedAt");
    time_or_null(sink, job.finished_at);
    sink.key("error");
    sink.text(job.error);
    sink.key("manual");
    sink.boolean(job.manual);
    sink.key("message");
    sink.text(job.message);
    sink.key("pausedUntil");
    time_or_null(sink, job.paused_until);
    sink.key("aiPause");
    if (job.ai_pause) {
        const AiPauseView& pause = *job.ai_pause;
        sink.begin_object();
        sink.key("provider");
        if (pause.provider) {
            sink.text(word(ai::kAiProviderIdNames, *pause.provider));
        } else {
            sink.null();
        }
        sink.key("message");
        sink.text(pause.message);
        sink.key("resetsAt");
        time_or_null(sink, pause.resets_at);
        sink.key("resumesAt");
        sink.text(format_rfc3339_seconds(pause.resumes_at));
        sink.end_object();
    } else {
        sink.null();
    }
    sink.end_object();
}

void write_jobs(FieldSink& sink, std::span<const Job> jobs) {
    sink.begin_array();
    for (const auto& job : jobs) write_job(sink, job);
    sink.end_array();
}

void write_settings(FieldSink& sink, const Settings& s) {
    sink.begin_object();
    sink.key("theme");
    sink.text(word(kThemeNames, s.theme));
    sink.key("checkSchedule");
    sink.text(word(kCheckScheduleNames, s.check_schedule));
    sink.key("checkHour");
    sink.unsigned_integer(s.check_hour);
    sink.key("checkSpeed");
    sink.text(word(kCheckSpeedNames, s.check_speed));
    sink.key("parallelApps");
    sink.unsigned_integer(std::uint64_t{s.parallel_apps});
    sink.key("defaultMarkets");
    sink.begin_object();
    // A store without a saved list has no key (the document keeps an empty list for it).
    for (const auto& [store, markets] : s.default_markets) {
        if (markets.empty()) continue;
        sink.key(store);
        text_list(sink, markets);
    }
    sink.end_object();
    sink.key("metricDriver");
    sink.text(word(kMetricDriverNames, s.metric_driver));
    sink.key("cellDisplay");
    sink.text(word(kCellDisplayNames, s.cell_display));
    sink.key("aiProvider");
    if (s.ai_provider) {
        sink.text(word(ai::kAiProviderIdNames, *s.ai_provider));
    } else {
        sink.null();
    }
    sink.key("aiModel");
    sink.text(s.ai_model);
    sink.key("aiBinaryPath");
    sink.text(s.ai_binary_path);
    sink.key("aiEffort");
    sink.text(word(kEffortNames, s.ai_effort));
    sink.key("aiConcurrency");
    sink.unsigned_integer(std::uint64_t{s.ai_concurrency});
    sink.key("aiFallback");
    sink.boolean(s.ai_fallback);
    sink.key("alerts");
    write_alerts(sink, s.alerts);
    sink.key("blurMode");
    sink.boolean(s.blur_mode);
    sink.key("updateChannel");
    sink.text(word(kUpdateChannelNames, s.update_channel));
    sink.key("autoUpdate");
    sink.boolean(s.auto_update);
    sink.key("onboarded");
    sink.boolean(s.onboarded);
    sink.key("assistantAutoRunChecks");
    sink.boolean(s.assistant_auto_run_checks);
    sink.key("aiLogFullText");
    sink.boolean(s.ai_log_full_text);
    sink.end_object();
}

void write_snapshot(FieldSink& sink, const Snapshot& snapshot) {
    sink.begin_object();
    sink.key("projects");
    sink.begin_array();
    for (const auto& project : snapshot.projects) write_project_summary(sink, project);
    sink.end_array();
    sink.key("folders");
    sink.begin_array();
    for (const auto& folder : snapshot.folders) {
        sink.begin_object();
        sink.key("id");
        sink.text(folder.id);
        sink.key("name");
        sink.text(folder.name);
        sink.key("order");
        sink.signed_integer(folder.order);
        sink.end_object();
    }
    sink.end_array();
    sink.key("jobs");
    write_jobs(sink, snapshot.jobs);
    sink.key("settings");
    write_settings(sink, snapshot.settings);
    sink.end_object();
}

}  // namespace vorlaquin::engine
