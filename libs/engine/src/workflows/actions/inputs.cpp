// The rule inputs of one app: the core (board, coverage, keywords, search results) that must be
// readable, then each optional source, logged and left empty when it fails.
#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/actions/change_impact.hpp"
#include "vorlaquin/engine/actions/next_actions.hpp"
#include "vorlaquin/engine/actions/text_checks.hpp"
#include "vorlaquin/engine/checks/volatility.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/projects/app_context.hpp"
#include "vorlaquin/engine/projects/rivals.hpp"
#include "vorlaquin/engine/stores/markets.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/rules/markets.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/storage/audit_runs.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/listing_changes.hpp"
#include "vorlaquin/storage/listing_coverage.hpp"
#include "vorlaquin/storage/listings.hpp"
#include "vorlaquin/storage/rating_history.hpp"
#include "vorlaquin/storage/serp_snapshots.hpp"
#include "vorlaquin/storage/store_analytics.hpp"
#include "vorlaquin/storage/store_reviews.hpp"

namespace vorlaquin::engine {
namespace {

using std::chrono::days;
using CoverageKey = std::pair<std::int64_t, std::string>;

constexpr std::uint32_t kSerpRankLimit = 20;
constexpr std::size_t kTopResultIds = 20;
constexpr std::uint32_t kRecentRivalChanges = 500;
constexpr std::int64_t kRivalChangeDays = 14;
constexpr std::int64_t kWeekAgoDays = 7;
constexpr std::int64_t kHistoryDays = 75;
constexpr std::int64_t kReviewSeconds = 2'592'000;
constexpr std::uint32_t kChangeReportDays = 14;

void inputs_warn(std::string_view message, const storage::ProjectRow& project,
                 const std::string& error, std::string_view what = {}) {
    if (what.empty()) {
        log_event(LogLevel::warn, kNextActionsTarget, message,
                  {{"error", error}, {"project", std::to_string(project.id)}});
    } else {
        log_event(LogLevel::warn, kNextActionsTarget, message,
                  {{"error", error}, {"project", std::to_string(project.id)}, {"what", std::string(what)}});
    }
}

std::optional<std::int64_t> signed_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

rules::CoverageState coverage_state(const storage::CoverageRow& row) {
    if (!row.covered) return rules::CoverageState::not_covered;
    if (row.field) {
        if (auto parsed = rules::parse_listing_field(*row.field)) {
            if (auto field = rules::as_listing_field(*parsed)) {
                return static_cast<rules::CoverageState>(*field);
            }
        }
    }
    return rules::CoverageState::combined;
}

struct CoreReads {
    std::map<CoverageKey, rules::CoverageState> coverage;
    std::map<std::int64_t, Day> created;
};

rules::PhraseRow phrase_row(const Cell& cell, std::int64_t keyword_id, std::string_view country,
                            bool idea, const CoreReads& core, Day today) {
    rules::PhraseRow row;
    row.country = std::string(country);
    row.phrase = cell.phrase;
    for (const auto& point : cell.history) {
        if (auto day = parse_day(point.day)) {
            row.checks.push_back({*day, point.rank.has_value(), point.rank.value_or(0)});
        }
    }
    row.rank = cell.rank;
    row.keyword_id = keyword_id;
    const auto created = core.created.find(keyword_id);
    row.tracked_since = created == core.created.end() ? today : created->second;
    row.demand = cell.demand;
    row.demand_is_popularity = cell.demand_source == AdsDemandBasis::popularity;
    row.difficulty = cell.estimate.difficulty;
    row.opportunity = cell.opportunity;
    row.is_idea = idea;
    row.excluded = cell.brand_search.has_value();
    const auto cover = core.coverage.find({keyword_id, row.country});
    row.coverage = cover == core.coverage.end() ? rules::CoverageState::not_read : cover->second;
    row.verdict = static_cast<rules::Verdict>(cell.verdict);
    return row;
}

// Search results of the phrases ranked 20 or better (brand searches left out).
ApiStatus add_search_results(Engine& engine, const storage::ProjectRow& project,
                             std::vector<rules::PhraseRow>& rows, Day today) {
    const auto wanted = [](const rules::PhraseRow& r) {
        return r.rank && *r.rank <= kSerpRankLimit && !r.excluded;
    };
    if (std::none_of(rows.begin(), rows.end(), wanted)) return {};
    const auto latest = VQ_TRY(load_latest_serps(engine, project.id));
    for (auto& row : rows) {
        if (!wanted(row)) continue;
        if (auto it = latest.find({row.keyword_id, row.country}); it != latest.end()) {
            std::vector<rules::SerpEntry> entries;
            if (!it->second.top.empty()) {
                for (const auto& app : it->second.top) entries.push_back({app.id, app.name});
            } else {
                const auto n = std::min(kTopResultIds, it->second.result_ids.size());
                for (std::size_t i = 0; i < n; ++i) {
                    entries.push_back({it->second.result_ids[i], it->second.result_ids[i]});
                }
            }
            row.current_results = std::move(entries);
        }
        const auto week_ago = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::read_result_ids_as_of(conn, project.store, row.country, row.phrase,
                                                  today - days(kWeekAgoDays));
        }));
        if (week_ago) {
            row.previous_day = week_ago->day;
            row.previous_top = week_ago->result_ids;
        }
        row.volatility =
            VQ_TRY(serp_volatility(engine, project.store, row.country, row.phrase, today));
    }
    return {};
}

// The market's listing locale and, for rival changes, all its listing locales.
bool market_locale_matches(const rules::MarketInfo& market, std::string_view locale,
                           bool any_listing_locale) {
    if (rules::locales_match(market_listing_language(market), locale)) return true;
    if (!any_listing_locale) return false;
    return std::any_of(market.listingLocales.begin(), market.listingLocales.end(),
                       [&](const std::string& l) { return rules::locales_match(l, locale); });
}

ApiResult<std::vector<rules::ListingFindings>> listing_checks(Engine& engine,
                                                              const storage::ProjectRow& project) {
    const auto listings = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project_listings(conn, project.id);
    }));
    std::vector<rules::ListingFindings> out;
    if (listings.empty()) return out;
    const auto home = VQ_TRY(load_market_listing(engine, project));
    std::vector<std::string> brand_terms;
    if (auto doc = load_optimizer_doc(engine, project.id)) brand_terms = doc->brand_terms;
    const auto texts = text_check_inputs(engine, project, brand_terms);
    const auto markets = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_project_markets(conn, project.id);
    }));
    for (const auto& stored : listings) {
        const bool is_home = home && home->locale == stored.locale;
        std::vector<std::string> phrases;
        if (is_home) {
            phrases = texts.phrases;
        } else {
            for (const auto& country : markets) {
                const auto* market = rules::find_market(project.store, country);
                if (market == nullptr || !market_locale_matches(*market, stored.locale, false)) {
                    continue;
                }
                if (auto it = texts.market_phrases.find(country); it != texts.market_phrases.end()) {
                    distinct_nonblank_phrases(phrases, it->second);
                }
            }
        }
        out.push_back({stored.locale,
                       rules::check_listing_copy(clone_listing(stored),
                                                 copy_context(texts, project.store, std::move(phrases))),
                       is_home});
    }
    return out;
}

ApiResult<std::vector<rules::ChangeDrop>> change_report(Engine& engine,
                                                        const storage::ProjectRow& project) {
    const auto view =
        VQ_TRY(build_change_impact_view(engine, std::to_string(project.id), kChangeReportDays));
    std::vector<rules::ChangeDrop> out;
    for (const auto& event : view.events) {
        if (event.verdict == ImpactVerdict::not_enough_data ||
            event.verdict == ImpactVerdict::waiting_for_release) {
            continue;
        }
        rules::ChangeDrop drop;
        drop.label = event.label;
        for (const auto& f : event.overall.ranks.fallers) {
            drop.falls.push_back({f.label, f.country, f.before, f.after});
        }
        for (const auto& m : event.markets) {
            if (m.ranks.signal == rules::ImpactSignal::down) drop.markets_down.push_back(m.country);
        }
        drop.id = event.id;
        drop.day = event.day;
        drop.compared = std::max(event.overall.ranks.before.keywords, event.overall.ranks.after.keywords);
        drop.fell = event.overall.ranks.fell;
        drop.climbed = event.overall.ranks.climbed;
        drop.complete = event.complete;
        drop.signal_down = event.verdict == ImpactVerdict::worse;
        out.push_back(std::move(drop));
    }
    return out;
}

ApiResult<std::vector<rules::RivalChange>> rival_changes(Engine& engine,
                                                         const storage::ProjectRow& project,
                                                         Day today) {
    struct Reads {
        std::vector<storage::ProjectRow> projects;
        std::vector<storage::ListingChange> changes;
        std::vector<std::string> markets;
    };
    const auto reads = VQ_TRY(with_db(engine, [&](storage::Connection& conn)
                                                  -> storage::StorageResult<Reads> {
        Reads r;
        r.projects = VQ_TRY(storage::list_projects(conn));
        r.changes = VQ_TRY(storage::list_recent_listing_changes(conn, kRecentRivalChanges));
        r.markets = VQ_TRY(storage::list_project_markets(conn, project.id));
        return r;
    }));
    std::map<std::int64_t, const storage::ProjectRow*> rivals;
    for (const auto& p : reads.projects) {
        if (p.kind == storage::ProjectKind::competitor && p.store == project.store) {
            rivals.emplace(p.id, &p);
        }
    }
    std::vector<rules::RivalChange> out;
    for (const auto& change : reads.changes) {
        const auto rival = rivals.find(change.project_id);
        const Day day = utc_day(change.created_at);
        if (rival == rivals.end() || day < today - days(kRivalChangeDays)) continue;
        rules::RivalChange rc;
        rc.rival_id = rival->second->store_app_id.value_or(std::to_string(rival->second->id));
        rc.rival_name = rival->second->name;
        rc.field = change.field;
        rc.old_value = change.old_value;
        rc.new_value = change.new_value;
        rc.day = day;
        for (const auto& country : reads.markets) {
            const auto* market = rules::find_market(project.store, country);
            if (market != nullptr && market_locale_matches(*market, change.locale, true)) {
                rc.countries.push_back(country);
            }
        }
        out.push_back(std::move(rc));
    }
    return out;
}

std::optional<std::string> review_market(const storage::StoreReviewRow& review) {
    const auto& chosen = review.territory ? review.territory : review.language;
    if (!chosen || chosen->empty()) return std::nullopt;
    return ascii_lower(*chosen);
}

std::optional<rules::LatestRelease> release_from_facts(const std::string& facts_text,
                                                       const std::string& app_id) {
    const auto facts = nlohmann::json::parse(facts_text, nullptr, false);
    if (!facts.is_object()) return std::nullopt;
    const auto it = facts.find(app_id);
    if (it == facts.end() || !it->is_object()) return std::nullopt;
    const auto released = it->find("releasedAt");
    if (released == it->end() || !released->is_string()) return std::nullopt;
    const auto at = parse_rfc3339(released->get<std::string>());
    if (!at) return std::nullopt;
    rules::LatestRelease release{std::nullopt, utc_day(*at)};
    if (auto v = it->find("version"); v != it->end() && v->is_string()) {
        release.version = v->get<std::string>();
    }
    return release;
}

ApiResult<std::optional<rules::LatestRelease>> last_release(
    Engine& engine, const storage::ProjectRow& project,
    const std::vector<storage::ChangeEventRow>& events) {
    std::optional<rules::LatestRelease> newest;
    const auto offer = [&](rules::LatestRelease release) {
        if (!newest || release.day > newest->day) newest = std::move(release);
    };
    for (const auto& e : events) {
        if (e.kind == storage::ChangeKind::version) offer({e.version, e.day});
        if (e.kind == storage::ChangeKind::publish && e.live_day) offer({e.version, *e.live_day});
    }
    if (project.store_app_id) {
        const auto countries = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
            return storage::list_audit_countries(conn, project.id);
        }));
        for (const auto& row : countries) {
            if (!row.facts) continue;
            if (auto release = release_from_facts(*row.facts, *project.store_app_id)) offer(*release);
        }
    }
    return newest;
}

}  // namespace

ApiResult<rules::RuleInputs> gather_action_inputs(Engine& engine,
                                                  const storage::ProjectRow& project) {
    const UtcTime now = engine.clock().now();
    const Day today = utc_day(now);
    rules::RuleInputs inputs;
    inputs.store = project.store;
    inputs.today = today;
    inputs.app_id = project.store_app_id.value_or("");
    inputs.app_key = project.store_app_id.value_or(std::to_string(project.id));
    inputs.main_country = project.main_country;
    inputs.can_reply = project.console_account_id.has_value() && project.store_app_id.has_value() &&
                       project.kind == storage::ProjectKind::mine;

    // The core.
    const auto board = VQ_TRY(board_view(engine, std::to_string(project.id)));
    const auto core = VQ_TRY(with_db(engine, [&](storage::Connection& conn)
                                                 -> storage::StorageResult<CoreReads> {
        CoreReads r;
        for (const auto& row : VQ_TRY(storage::list_listing_coverage(conn, project.id))) {
            r.coverage.insert_or_assign({row.keyword_id, row.country}, coverage_state(row));
        }
        for (const auto& k : VQ_TRY(storage::list_keywords(conn, project.id))) {
            r.created.emplace(k.id, utc_day(k.created_at));
        }
        return r;
    }));
    for (const auto& section : board.sections) {
        if (section.id == SectionId::hidden) continue;
        for (const auto& row : section.rows) {
            const auto id = signed_decimal(row.keyword_id);
            if (!id) continue;
            for (const auto& [country, cell] : row.cells) {
                if (!cell.checked) continue;
                inputs.phrases.push_back(
                    phrase_row(cell, *id, country, section.id == SectionId::idea, core, today));
            }
        }
    }
    VQ_TRY(add_search_results(engine, project, inputs.phrases, today));

    // The optional sources.
    if (auto checks = listing_checks(engine, project)) {
        inputs.listing_findings = std::move(*checks);
    } else {
        inputs_warn("actions: could not check the listing text", project, checks.error().message);
    }
    if (auto report = change_report(engine, project)) {
        inputs.changes = std::move(*report);
    } else {
        inputs_warn("actions: could not read the change report", project, report.error().message);
    }
    auto events = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_change_events(conn, project.id);
    });
    if (events) {
        std::vector<Day> change_days;
        for (const auto& e : *events) {
            change_days.push_back(e.day);
            if (e.live_day) change_days.push_back(*e.live_day);
        }
        inputs.change_days = std::move(change_days);
    } else {
        inputs_warn("actions: could not read the app's changes", project, events.error().message);
    }
    if (auto rivals = rival_changes(engine, project, today)) {
        inputs.rival_changes = std::move(*rivals);
    } else {
        inputs_warn("actions: could not read rival changes", project, rivals.error().message);
    }
    // The audit input stays absent until the data bundle carries scored audit tables.

    auto reviews = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_store_reviews_since(conn, project.id,
                                                 now - std::chrono::seconds(kReviewSeconds));
    });
    if (reviews) {
        for (const auto& r : *reviews) {
            inputs.reviews.push_back({r.title ? *r.title + ".\n" + r.body : r.body,
                                      review_market(r), utc_day(r.created_at), r.reply.has_value(),
                                      r.rating});
        }
    } else {
        inputs_warn("actions: could not read", project, reviews.error().message, "reviews");
    }
    if (const auto tables = scoring_bundle(engine)) inputs.review_words = tables->review_words;

    auto ratings = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_rating_history(conn, project.id, today - days(kHistoryDays));
    });
    if (ratings) {
        for (const auto& p : *ratings) {
            std::optional<double> rating;
            if (p.rating) rating = widen_float(*p.rating);
            inputs.ratings.push_back({rating, p.country, p.rating_count, p.day});
        }
    } else {
        inputs_warn("actions: could not read", project, ratings.error().message, "ratings");
    }

    auto analytics = with_db(engine, [&](storage::Connection& conn) {
        return storage::list_store_analytics(conn, project.id, today - days(kHistoryDays), today);
    });
    if (analytics) {
        std::map<Day, rules::ConversionDay> by_day;
        for (const auto& row : *analytics) {
            auto& d = by_day[row.day];
            d.day = row.day;
            d.page_views += row.page_views;
            d.downloads += row.downloads;
        }
        for (auto& [day, d] : by_day) inputs.conversion_days.push_back(d);
    } else {
        inputs_warn("actions: could not read", project, analytics.error().message, "analytics");
    }

    auto release = events ? last_release(engine, project, *events)
                          : ApiResult<std::optional<rules::LatestRelease>>(unexpected(events.error()));
    if (release) {
        inputs.latest_release = std::move(*release);
    } else {
        inputs_warn("actions: could not read the releases", project, release.error().message);
    }
    return inputs;
}

}  // namespace vorlaquin::engine
