#include "vorlaquin/engine/actions/change_impact.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "vorlaquin/base/numbers.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/views/board.hpp"
#include "vorlaquin/rules/next_action.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/rating_history.hpp"
#include "vorlaquin/storage/store_analytics.hpp"

namespace vorlaquin::engine {
namespace {

using std::chrono::days;

constexpr std::size_t kMaxChanges = 50;
constexpr std::uint32_t kBoardGapDays = 6;
constexpr std::int64_t kRankCap = 250;
constexpr std::int64_t kUnrankedPlaces = 251;
constexpr std::int64_t kMovePlaces = 2;

// Day sums clamp to the representable range instead of wrapping.
Day impact_add_days(Day day, std::int64_t n) {
    constexpr auto lo = Day::min().time_since_epoch().count();
    constexpr auto hi = Day::max().time_since_epoch().count();
    const auto base = day.time_since_epoch().count();
    if (n > 0 && base > hi - n) return Day::max();
    if (n < 0 && base < lo - n) return Day::min();
    return Day(days(base + n));
}

bool impact_in_spans(Day day, std::span<const std::pair<Day, Day>> spans) {
    for (const auto& [from, to] : spans) {
        if (day >= from && day <= to) return true;
    }
    return false;
}

std::int64_t capped_places(const rules::WindowRank& rank) {
    return rank.ranked ? std::min<std::int64_t>(rank.rank, kRankCap) : kUnrankedPlaces;
}

std::optional<std::uint32_t> ranked_value(const std::optional<rules::WindowRank>& rank) {
    if (!rank || !rank->ranked) return std::nullopt;
    return rank->rank;
}

std::string_view key_id_part(std::string_view key) {
    return key.substr(0, key.find(':'));
}

double round2(double value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::round(value * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;
}

KeywordMoveView move_view(const rules::KeywordMove& move, std::string_view country) {
    KeywordMoveView view;
    const auto colon = move.keyword_id.find(':');
    if (colon == std::string::npos) {
        view.keyword_id = move.keyword_id;
        view.country = std::string(country);
    } else {
        view.keyword_id = move.keyword_id.substr(0, colon);
        view.country = move.keyword_id.substr(colon + 1);
    }
    view.label = move.label;
    view.before = ranked_value(move.before);
    view.after = ranked_value(move.after);
    view.change = move.change;
    return view;
}

// Each keyword's window medians are taken once; `movers` receives the keywords checked in both.
RankImpactView rank_impact(std::span<const ImpactHistory> histories, const rules::ImpactWindows& w,
                           std::vector<rules::KeywordMove>& movers) {
    std::vector<std::optional<std::uint32_t>> before_ranks;
    std::vector<std::optional<std::uint32_t>> after_ranks;
    std::vector<double> before_both;
    std::vector<double> after_both;
    std::vector<rules::ImpactKeyword> all;
    all.reserve(histories.size());
    for (const auto& h : histories) {
        all.push_back({h.key, h.label, h.checks});
        const auto before = rules::window_median_rank(h.checks, w.before_from, w.before_to);
        const auto after = rules::window_median_rank(h.checks, w.after_from, w.after_to);
        if (!before || !after) continue;
        movers.push_back({h.key, h.label, before, after, capped_places(*before) - capped_places(*after)});
        before_ranks.push_back(ranked_value(before));
        after_ranks.push_back(ranked_value(after));
        if (before->ranked && after->ranked) {
            before_both.push_back(before->rank);
            after_both.push_back(after->rank);
        }
    }
    RankImpactView view;
    view.before = rules::rank_window(before_ranks, before_both,
                                     rules::days_checked(all, w.before_from, w.before_to));
    view.after = rules::rank_window(after_ranks, after_both,
                                    rules::days_checked(all, w.after_from, w.after_to));
    for (const auto& m : movers) {
        if (m.change > kMovePlaces) ++view.climbed;
        if (m.change < -kMovePlaces) ++view.fell;
    }
    if (movers.size() >= 3) {
        const double q = (static_cast<double>(view.climbed) - static_cast<double>(view.fell)) /
                         static_cast<double>(movers.size());
        view.signal = q >= 0.2    ? rules::ImpactSignal::up
                      : q <= -0.2 ? rules::ImpactSignal::down
                                  : rules::ImpactSignal::flat;
    }
    return view;
}

rules::SearchScoreImpact score_impact(const MarketImpactInputs& in, const rules::ImpactWindows& w) {
    std::vector<rules::ImpactKeyword> counted;
    std::vector<std::optional<std::uint8_t>> weights;
    const auto add = [&](std::size_t i) {
        const auto& h = in.histories[i];
        counted.push_back({h.key, h.label, h.checks});
        weights.push_back(i < in.demands.size() ? in.demands[i] : std::nullopt);
    };
    if (in.listing_keyword_ids != nullptr && !in.listing_keyword_ids->empty()) {
        for (std::size_t i = 0; i < in.histories.size(); ++i) {
            if (in.listing_keyword_ids->contains(std::string(key_id_part(in.histories[i].key)))) {
                add(i);
            }
        }
    }
    if (counted.empty()) {
        for (std::size_t i = 0; i < in.histories.size(); ++i) add(i);
    }
    return rules::search_score_impact(counted, weights, w);
}

RatingImpactView rating_impact(std::span<const rules::ImpactRatingPoint> series,
                               const rules::ImpactWindows& w) {
    RatingImpactView view;
    view.before = rules::rating_window(series, w.before_from, w.before_to);
    view.after = rules::rating_window(series, w.after_from, w.after_to);
    if (view.before.average && view.after.average) {
        const double change = *view.after.average - *view.before.average;
        const auto r = round_whole(100.0 * change);
        view.signal = r >= 10    ? rules::ImpactSignal::up
                      : r <= -10 ? rules::ImpactSignal::down
                                 : rules::ImpactSignal::flat;
        view.average_change = round2(change);
    }
    if (view.before.average) view.before.average = round2(*view.before.average);
    if (view.after.average) view.after.average = round2(*view.after.average);
    return view;
}

ImpactVerdict verdict_of(bool complete, std::initializer_list<rules::ImpactSignal> signals) {
    if (!complete) return ImpactVerdict::too_early;
    const auto any = [&](rules::ImpactSignal s) {
        return std::find(signals.begin(), signals.end(), s) != signals.end();
    };
    if (any(rules::ImpactSignal::down)) {
        return any(rules::ImpactSignal::up) ? ImpactVerdict::no_clear_change : ImpactVerdict::worse;
    }
    if (any(rules::ImpactSignal::up)) return ImpactVerdict::improved;
    if (any(rules::ImpactSignal::flat)) return ImpactVerdict::no_clear_change;
    return ImpactVerdict::not_enough_data;
}

std::string change_label(const storage::ChangeEventRow& change) {
    switch (change.kind) {
        case storage::ChangeKind::publish:
            return change.version ? "Listing published for version " + *change.version
                                  : "Listing published";
        case storage::ChangeKind::listing: return "Listing text changed";
        case storage::ChangeKind::version:
            return change.version ? "Version " + *change.version + " released"
                                  : "New version released";
        case storage::ChangeKind::manual: break;
    }
    return change.label ? *change.label : "Marker";
}

// The term record as it stood on `as_of`: only the readings fetched on or before that day.
storage::BoardTermRecord term_as_of(const storage::BoardTermRecord& term, Day as_of) {
    storage::BoardTermRecord frozen;
    frozen.country = term.country;
    frozen.phrase = term.phrase;
    frozen.source = term.source;
    frozen.unreported = term.unreported;
    for (const auto& reading : term.popularity) {
        if (utc_day(reading.fetched_at) <= as_of) frozen.popularity.push_back(reading);
    }
    for (const auto& point : term.history) {
        if (point.day <= as_of && point.volume) frozen.latest = point;
    }
    if (!frozen.latest && term.latest && term.latest->day <= as_of) frozen.latest = term.latest;
    return frozen;
}

const std::vector<rules::ImpactRatingPoint>& impact_rating_series(const ImpactInputs& inputs,
                                                                  Store store,
                                                                  std::string_view main_country,
                                                                  std::string_view country) {
    static const std::vector<rules::ImpactRatingPoint> kNone;
    const std::string key(store == Store::google ? main_country : country);
    const auto it = inputs.ratings.find(key);
    return it == inputs.ratings.end() ? kNone : it->second;
}

template <class Map>
const typename Map::mapped_type& impact_lookup(const Map& map, const std::string& key) {
    static const typename Map::mapped_type kEmpty{};
    const auto it = map.find(key);
    return it == map.end() ? kEmpty : it->second;
}

}  // namespace

std::string_view impact_verdict_word(ImpactVerdict verdict) {
    static constexpr std::string_view kWords[] = {"improved",  "worse",           "no_clear_change",
                                                  "too_early", "not_enough_data", "waiting_for_release"};
    return kWords[static_cast<std::size_t>(verdict)];
}

std::uint32_t normalize_impact_days(std::optional<std::uint32_t> days) {
    if (days == 7u || days == 28u) return *days;
    return 14;
}

storage::StorageResult<ImpactInputs> read_change_impact_inputs(
    storage::Connection& conn, std::int64_t project_id,
    std::span<const std::pair<Day, Day>> spans) {
    ImpactInputs inputs;
    inputs.markets = VQ_TRY(storage::list_project_markets(conn, project_id));
    std::map<std::pair<std::string, std::string>, std::size_t> slot;  // (country, key) -> index
    for (const auto& [first, last] : spans) {
        const auto length = rules::days_inclusive(first, last);
        const auto board = VQ_TRY(storage::read_board(
            conn, project_id, storage::BoardWindow{last, length, kBoardGapDays}));
        for (const auto& record : board) {
            if (record.keyword.hidden) continue;
            const std::string key = std::to_string(record.keyword.id);
            for (const auto& term : record.terms) {
                auto& list = inputs.histories[term.country];
                auto [it, fresh] = slot.try_emplace({term.country, key}, list.size());
                if (fresh) list.push_back({key, record.keyword.label, {}});
                auto& history = list[it->second];
                for (const auto& point : term.history) {
                    if (point.day < first || point.day > last) continue;
                    history.checks.push_back(
                        {point.day, point.rank.has_value(), point.rank.value_or(0)});
                }
                inputs.terms.insert_or_assign({key, term.country}, term);
            }
        }
    }
    for (const auto& keyword : VQ_TRY(storage::list_keywords(conn, project_id))) {
        if (keyword.section == storage::Section::listing && !keyword.hidden) {
            inputs.listing_keyword_ids.insert(std::to_string(keyword.id));
        }
    }
    std::map<std::pair<std::string, Day>, rules::TrafficDay> traffic;
    for (const auto& [first, last] : spans) {
        for (const auto& row : VQ_TRY(storage::list_store_analytics(conn, project_id, first, last))) {
            const auto add = [&](const std::string& country) {
                auto& day = traffic[{country, row.day}];
                day.day = row.day;
                day.impressions += row.impressions;
                day.page_views += row.page_views;
                day.downloads += row.downloads;
            };
            add("");
            if (row.country.size() == 2) add(row.country);
        }
    }
    for (auto& [key, day] : traffic) inputs.traffic[key.first].push_back(day);
    inputs.last_traffic_day = VQ_TRY(storage::read_latest_analytics_day(conn, project_id));
    if (!spans.empty()) {
        for (const auto& point :
             VQ_TRY(storage::list_rating_history(conn, project_id, spans.front().first))) {
            if (!impact_in_spans(point.day, spans)) continue;
            inputs.ratings[point.country].push_back({point.rating, point.rating_count, point.day});
        }
    }
    return inputs;
}

ChangeWindows change_windows(Day recorded, std::optional<Day> live, std::uint32_t n, Day today,
                             bool waiting) {
    ChangeWindows out;
    const Day e = live.value_or(recorded);
    const Day yesterday = impact_add_days(today, -1);
    const Day e_plus = impact_add_days(e, n);
    out.effective_day = e;
    out.windows.days = std::max<std::uint32_t>(n, 1);
    out.windows.before_from = impact_add_days(e, -static_cast<std::int64_t>(n));
    out.windows.before_to = impact_add_days(e, -1);
    out.windows.after_from = impact_add_days(e, 1);
    out.windows.after_to = std::min(yesterday, e_plus);
    out.complete = e_plus <= yesterday;
    out.waiting = waiting;
    return out;
}

std::vector<std::optional<std::uint8_t>> impact_demand_weights(
    const ImpactInputs& inputs, Store store, MetricDriver driver,
    const std::map<std::string, std::uint8_t>& floors, const rules::ScoringTables* tables,
    std::string_view country, std::span<const ImpactHistory> histories,
    const rules::ImpactWindows& windows) {
    std::vector<std::optional<std::uint8_t>> weights;
    weights.reserve(histories.size());
    std::optional<std::uint8_t> floor;
    if (auto it = floors.find(std::string(country)); it != floors.end()) floor = it->second;
    for (const auto& h : histories) {
        const auto it = inputs.terms.find({std::string(key_id_part(h.key)), std::string(country)});
        if (it == inputs.terms.end()) {
            weights.emplace_back();
            continue;
        }
        const auto frozen = term_as_of(it->second, windows.before_to);
        std::optional<std::uint8_t> volume;
        if (frozen.latest) volume = frozen.latest->volume;
        weights.push_back(cell_demand(store, driver, frozen, volume, floor, tables).value);
    }
    return weights;
}

MarketImpactView compute_market_impact(std::string_view country, std::string_view name,
                                       const MarketImpactInputs& inputs,
                                       const ChangeWindows& windows) {
    const auto& w = windows.windows;
    MarketImpactView view;
    view.country = std::string(country);
    view.name = std::string(name);
    std::vector<rules::KeywordMove> movers;
    view.ranks = rank_impact(inputs.histories, w, movers);
    for (const auto& m : rules::top_movers(movers, true)) {
        view.ranks.risers.push_back(move_view(m, country));
    }
    for (const auto& m : rules::top_movers(movers, false)) {
        view.ranks.fallers.push_back(move_view(m, country));
    }
    view.search_score = score_impact(inputs, w);
    view.traffic = rules::traffic_impact(inputs.traffic, w);
    view.ratings = rating_impact(inputs.ratings, w);
    view.verdict = verdict_of(windows.complete,
                              {view.ranks.signal, view.traffic.signal, view.ratings.signal});
    return view;
}

ApiResult<ChangeImpactView> build_change_impact_view(Engine& engine, std::string_view project_text,
                                                     std::optional<std::uint32_t> days_arg) {
    const auto project_id = VQ_TRY(parse_id("project", project_text));
    ChangeImpactView view;
    view.project_id = project_id;
    view.days = normalize_impact_days(days_arg);
    view.today = utc_day(engine.clock().now());
    const auto project = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::read_project(conn, project_id);
    }));
    auto changes = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return storage::list_change_events(conn, project_id);
    }));
    if (changes.size() > kMaxChanges) changes.resize(kMaxChanges);

    struct Kept {
        const storage::ChangeEventRow* change;
        ChangeWindows windows;
    };
    std::vector<Kept> kept;
    kept.reserve(changes.size());
    for (const auto& change : changes) {
        const bool waiting = project.store == Store::apple &&
                             change.kind == storage::ChangeKind::publish && change.version &&
                             !change.live_day;
        kept.push_back({&change, change_windows(change.day, change.live_day, view.days, view.today,
                                                waiting)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.windows.effective_day != b.windows.effective_day) {
            return a.windows.effective_day > b.windows.effective_day;
        }
        return a.change->id > b.change->id;
    });
    std::vector<rules::ImpactWindows> all_windows;
    for (const auto& k : kept) all_windows.push_back(k.windows.windows);
    const auto spans = rules::merge_day_spans(all_windows);
    const auto inputs = VQ_TRY(with_db(engine, [&](storage::Connection& conn) {
        return read_change_impact_inputs(conn, project_id, spans);
    }));
    const auto tables = scoring_bundle(engine);
    const auto settings = VQ_TRY(load_settings(engine));
    const auto floors = VQ_TRY(load_popularity_fetch_stats(engine, project.store, tables.get()));

    view.traffic_connected = project.console_account_id.has_value() &&
                             project.store_app_id.has_value() &&
                             project.kind == storage::ProjectKind::mine;
    view.traffic_through = inputs.last_traffic_day;

    for (const auto& k : kept) {
        const auto& change = *k.change;
        const auto& windows = k.windows;
        ChangeEventView event;
        std::vector<ImpactHistory> all_histories;
        std::vector<std::optional<std::uint8_t>> all_demands;
        for (const auto& country : inputs.markets) {
            const auto& histories = impact_lookup(inputs.histories, country);
            auto demands = impact_demand_weights(inputs, project.store, settings.metric_driver,
                                                 floors, tables.get(), country, histories,
                                                 windows.windows);
            MarketImpactInputs market{histories, demands, &inputs.listing_keyword_ids,
                                      impact_lookup(inputs.traffic, country),
                                      impact_rating_series(inputs, project.store,
                                                           project.main_country, country)};
            auto impact = compute_market_impact(
                country, rules::market_display_name(project.store, country), market, windows);
            if (windows.waiting) impact.verdict = ImpactVerdict::waiting_for_release;
            event.markets.push_back(std::move(impact));
            for (const auto& h : histories) {
                all_histories.push_back({h.key + ":" + country, h.label, h.checks});
            }
            all_demands.insert(all_demands.end(), demands.begin(), demands.end());
        }
        MarketImpactInputs overall{all_histories, all_demands, &inputs.listing_keyword_ids,
                                   impact_lookup(inputs.traffic, std::string()),
                                   impact_rating_series(inputs, Store::apple, {},
                                                        project.main_country)};
        event.overall = compute_market_impact("", "All markets", overall, windows);
        if (windows.waiting) event.overall.verdict = ImpactVerdict::waiting_for_release;

        event.id = change.id;
        event.kind = change.kind;
        event.label = change_label(change);
        event.day = windows.effective_day;
        event.sent_day = change.day;
        event.live_day = change.live_day;
        event.note = change.note;
        event.version = change.version;
        event.fields = change.fields;
        event.editable = change.kind == storage::ChangeKind::manual;
        for (const auto& other : kept) {
            if (other.change->id == change.id) continue;
            const auto gap = (other.windows.effective_day - windows.effective_day).count();
            if (std::abs(gap) <= static_cast<std::int64_t>(view.days)) {
                event.overlaps.push_back(other.change->id);
            }
        }
        const auto& w = windows.windows;
        event.before = {w.before_from, w.before_to, rules::days_inclusive(w.before_from, w.before_to)};
        event.after = {w.after_from, w.after_to, rules::days_inclusive(w.after_from, w.after_to)};
        event.complete = windows.complete;
        event.verdict = event.overall.verdict;
        view.events.push_back(std::move(event));
    }
    return view;
}

}  // namespace vorlaquin::engine
