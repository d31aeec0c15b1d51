#include <cmath>

#include "vorlaquin/engine/actions/change_impact.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::engine {
namespace {

std::string_view impact_signal_word(rules::ImpactSignal signal) {
    static constexpr std::string_view kWords[] = {"up", "down", "flat", "unknown"};
    return kWords[static_cast<std::size_t>(signal)];
}

std::string_view impact_coverage_word(rules::ImpactCoverage coverage) {
    static constexpr std::string_view kWords[] = {"none", "partial", "full"};
    return kWords[static_cast<std::size_t>(coverage)];
}

void impact_day(FieldSink& sink, std::string_view key, Day day) {
    sink.key(key);
    sink.text(format_day(day));
}

// A ratio written as a percentage with one decimal; null when absent.
void impact_percent(FieldSink& sink, std::string_view key, const std::optional<double>& ratio) {
    sink.key(key);
    if (ratio) {
        sink.one_decimal(*ratio * 100.0);
    } else {
        sink.null();
    }
}

void impact_one_decimal(FieldSink& sink, std::string_view key, const std::optional<double>& value) {
    sink.key(key);
    sink.one_decimal(value);
}

void impact_held(FieldSink& sink, std::string_view key, const std::optional<double>& value) {
    sink.key(key);
    if (value && std::isfinite(*value)) {
        sink.decimal(*value == 0 ? 0.0 : *value);
    } else if (value) {
        sink.decimal(0.0);
    } else {
        sink.null();
    }
}

void write_rank_window(FieldSink& sink, const rules::RankWindowSummary& w) {
    sink.begin_object();
    sink.key("keywords");
    sink.unsigned_integer(std::uint64_t{w.keywords});
    sink.key("ranked");
    sink.unsigned_integer(std::uint64_t{w.ranked});
    sink.key("top10");
    sink.unsigned_integer(std::uint64_t{w.top10});
    sink.key("top3");
    sink.unsigned_integer(std::uint64_t{w.top3});
    impact_one_decimal(sink, "medianRank", w.median_rank);
    sink.key("daysChecked");
    sink.unsigned_integer(std::uint64_t{w.days_checked});
    sink.end_object();
}

void write_moves(FieldSink& sink, const std::vector<KeywordMoveView>& moves) {
    sink.begin_array();
    for (const auto& m : moves) {
        sink.begin_object();
        sink.key("keywordId");
        sink.text(m.keyword_id);
        sink.key("label");
        sink.text(m.label);
        sink.key("country");
        sink.text(m.country);
        sink.key("before");
        sink.unsigned_integer(m.before);
        sink.key("after");
        sink.unsigned_integer(m.after);
        sink.key("change");
        sink.signed_integer(m.change);
        sink.end_object();
    }
    sink.end_array();
}

void write_traffic_window(FieldSink& sink, const rules::TrafficWindow& w) {
    sink.begin_object();
    sink.key("daysReported");
    sink.unsigned_integer(std::uint64_t{w.days_reported});
    sink.key("coverage");
    sink.text(impact_coverage_word(w.coverage));
    impact_one_decimal(sink, "impressionsPerDay", w.impressions_per_day);
    impact_one_decimal(sink, "pageViewsPerDay", w.page_views_per_day);
    impact_one_decimal(sink, "downloadsPerDay", w.downloads_per_day);
    impact_percent(sink, "conversionPct", w.conversion);
    sink.end_object();
}

void write_rating_window(FieldSink& sink, const rules::RatingWindowSummary& w) {
    sink.begin_object();
    sink.key("daysRecorded");
    sink.unsigned_integer(std::uint64_t{w.days_recorded});
    impact_held(sink, "average", w.average);
    impact_one_decimal(sink, "newPerDay", w.new_per_day);
    sink.end_object();
}

void write_impact_window(FieldSink& sink, const ImpactWindowView& w) {
    sink.begin_object();
    impact_day(sink, "from", w.from);
    impact_day(sink, "to", w.to);
    sink.key("days");
    sink.unsigned_integer(std::uint64_t{w.days});
    sink.end_object();
}

}  // namespace

void write_market_impact(FieldSink& sink, const MarketImpactView& m) {
    sink.begin_object();
    sink.key("country");
    sink.text(m.country);
    sink.key("name");
    sink.text(m.name);
    sink.key("verdict");
    sink.text(impact_verdict_word(m.verdict));

    sink.key("ranks");
    sink.begin_object();
    sink.key("before");
    write_rank_window(sink, m.ranks.before);
    sink.key("after");
    write_rank_window(sink, m.ranks.after);
    sink.key("climbed");
    sink.unsigned_integer(std::uint64_t{m.ranks.climbed});
    sink.key("fell");
    sink.unsigned_integer(std::uint64_t{m.ranks.fell});
    sink.key("risers");
    write_moves(sink, m.ranks.risers);
    sink.key("fallers");
    write_moves(sink, m.ranks.fallers);
    sink.key("signal");
    sink.text(impact_signal_word(m.ranks.signal));
    sink.end_object();

    sink.key("searchScore");
    sink.begin_object();
    impact_one_decimal(sink, "before", m.search_score.before);
    impact_one_decimal(sink, "after", m.search_score.after);
    impact_one_decimal(sink, "change", m.search_score.change);
    sink.end_object();

    sink.key("traffic");
    sink.begin_object();
    sink.key("before");
    write_traffic_window(sink, m.traffic.before);
    sink.key("after");
    write_traffic_window(sink, m.traffic.after);
    impact_percent(sink, "downloadsChangePct", m.traffic.downloads_change);
    impact_percent(sink, "conversionChangePct", m.traffic.conversion_change);
    sink.key("signal");
    sink.text(impact_signal_word(m.traffic.signal));
    sink.end_object();

    sink.key("ratings");
    sink.begin_object();
    sink.key("before");
    write_rating_window(sink, m.ratings.before);
    sink.key("after");
    write_rating_window(sink, m.ratings.after);
    impact_held(sink, "averageChange", m.ratings.average_change);
    sink.key("signal");
    sink.text(impact_signal_word(m.ratings.signal));
    sink.end_object();
    sink.end_object();
}

void write_change_impact_view(FieldSink& sink, const ChangeImpactView& view) {
    sink.begin_object();
    sink.key("projectId");
    sink.text(std::to_string(view.project_id));
    sink.key("days");
    sink.unsigned_integer(std::uint64_t{view.days});
    impact_day(sink, "today", view.today);
    sink.key("trafficConnected");
    sink.boolean(view.traffic_connected);
    sink.key("trafficThrough");
    if (view.traffic_through) {
        sink.text(format_day(*view.traffic_through));
    } else {
        sink.null();
    }
    sink.key("events");
    sink.begin_array();
    for (const auto& e : view.events) {
        sink.begin_object();
        sink.key("id");
        sink.text(std::to_string(e.id));
        sink.key("kind");
        sink.text(storage::enum_text(e.kind));
        impact_day(sink, "day", e.day);
        impact_day(sink, "sentDay", e.sent_day);
        sink.key("liveDay");
        if (e.live_day) {
            sink.text(format_day(*e.live_day));
        } else {
            sink.null();
        }
        sink.key("label");
        sink.text(e.label);
        sink.key("note");
        sink.text(e.note);
        sink.key("version");
        sink.text(e.version);
        sink.key("fields");
        sink.begin_array();
        for (const auto& f : e.fields) {
            sink.begin_object();
            sink.key("locale");
            sink.text(f.locale);
            sink.key("field");
            sink.text(storage::enum_text(f.field));
            sink.key("from");
            sink.text(f.old_value);
            sink.key("to");
            sink.text(f.new_value);
            sink.end_object();
        }
        sink.end_array();
        sink.key("editable");
        sink.boolean(e.editable);
        sink.key("overlaps");
        sink.begin_array();
        for (const auto id : e.overlaps) sink.text(std::to_string(id));
        sink.end_array();
        sink.key("before");
        write_impact_window(sink, e.before);
        sink.key("after");
        write_impact_window(sink, e.after);
        sink.key("complete");
        sink.boolean(e.complete);
        sink.key("verdict");
        sink.text(impact_verdict_word(e.verdict));
        sink.key("overall");
        write_market_impact(sink, e.overall);
        sink.key("markets");
        sink.begin_array();
        for (const auto& m : e.markets) write_market_impact(sink, m);
        sink.end_array();
        sink.end_object();
    }
    sink.end_array();
    sink.end_object();
}

}  // namespace vorlaquin::engine
