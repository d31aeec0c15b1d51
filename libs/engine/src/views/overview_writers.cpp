// The record writers of the dashboard and the app insights. Fractions are written with one decimal
// (halves away from zero, not finite and negative zero as 0); ids as decimal texts.
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/overview.hpp"

namespace vorlaquin::engine {
namespace {

void ov_key_text(FieldSink& sink, std::string_view key, std::string_view value) {
    sink.key(key);
    sink.text(value);
}

void ov_key_count(FieldSink& sink, std::string_view key, std::uint64_t value) {
    sink.key(key);
    sink.unsigned_integer(value);
}

void ov_key_decimal(FieldSink& sink, std::string_view key, const std::optional<double>& value) {
    sink.key(key);
    sink.one_decimal(value);
}

void ov_key_signed(FieldSink& sink, std::string_view key,
                   const std::optional<std::int32_t>& value) {
    sink.key(key);
    if (value) {
        sink.signed_integer(*value);
    } else {
        sink.null();
    }
}

// A percentage of a fraction.
void ov_key_percent(FieldSink& sink, std::string_view key, const std::optional<double>& fraction) {
    sink.key(key);
    if (fraction) {
        sink.one_decimal(*fraction * 100.0);
    } else {
        sink.null();
    }
}

void write_measures(FieldSink& sink, const OverviewMeasures& m) {
    sink.begin_object();
    ov_key_count(sink, "phrases", m.phrases);
    ov_key_count(sink, "ranked", m.ranked);
    ov_key_count(sink, "top10", m.top10);
    ov_key_count(sink, "top3", m.top3);
    ov_key_count(sink, "top10Listing", m.top10_listing);
    ov_key_count(sink, "top3Listing", m.top3_listing);
    sink.key("topPairs");
    sink.begin_array();
    for (const auto& pair : m.top_pairs) {
        sink.begin_object();
        ov_key_text(sink, "keywordId", std::to_string(pair.keyword_id));
        ov_key_text(sink, "label", pair.label);
        ov_key_text(sink, "country", pair.country);
        ov_key_count(sink, "rank", pair.rank);
        sink.key("listing");
        sink.boolean(pair.listing);
        sink.end_object();
    }
    sink.end_array();
    ov_key_decimal(sink, "avgRank", m.avg_rank);
    ov_key_decimal(sink, "visibility", m.visibility);
    sink.end_object();
}

void write_change(FieldSink& sink, const OverviewChange& c) {
    sink.begin_object();
    ov_key_count(sink, "days", c.days);
    ov_key_decimal(sink, "visibility", c.visibility);
    ov_key_signed(sink, "top10", c.top10);
    ov_key_signed(sink, "top3", c.top3);
    ov_key_decimal(sink, "avgRank", c.avg_rank);
    ov_key_signed(sink, "audit", c.audit);
    sink.end_object();
}

void write_trend(FieldSink& sink, const std::vector<OverviewPoint>& trend) {
    sink.begin_array();
    for (const auto& point : trend) {
        sink.begin_object();
        ov_key_text(sink, "day", format_day(point.day));
        ov_key_decimal(sink, "visibility", point.visibility);
        ov_key_count(sink, "top10", point.top10);
        ov_key_count(sink, "phrases", point.phrases);
        sink.end_object();
    }
    sink.end_array();
}

void write_scores(FieldSink& sink, const std::vector<MarketScoreView>& scores) {
    sink.begin_array();
    for (const auto& row : scores) {
        sink.begin_object();
        ov_key_text(sink, "country", row.country);
        ov_key_text(sink, "name", row.name);
        ov_key_text(sink, "asOf", format_day(row.as_of));
        ov_key_decimal(sink, "score", row.score);
        ov_key_decimal(sink, "change7", row.change7);
        ov_key_decimal(sink, "change30", row.change30);
        ov_key_decimal(sink, "shareOfVoice", row.share_of_voice);
        sink.key("rivals");
        sink.begin_array();
        for (const auto& rival : row.rivals) {
            sink.begin_object();
            ov_key_text(sink, "appId", rival.app_id);
            ov_key_text(sink, "name", rival.name);
            ov_key_decimal(sink, "share", rival.share);
            sink.end_object();
        }
        sink.end_array();
        ov_key_count(sink, "rivalCount", row.rival_count);
        sink.end_object();
    }
    sink.end_array();
}

void write_audit(FieldSink& sink, const std::optional<std::uint8_t>& audit) {
    sink.key("audit");
    sink.unsigned_integer(audit);
}

std::string_view demand_source_word(bool popularity) {
    return popularity ? "popularity" : "estimate";
}

}  // namespace

void write_dashboard_view(FieldSink& sink, const DashboardView& view) {
    sink.begin_object();
    ov_key_text(sink, "today", format_day(view.today));
    sink.key("periods");
    sink.begin_array();
    for (const std::uint64_t days : {7, 30, 90}) sink.unsigned_integer(days);
    sink.end_array();
    sink.key("visibilityAvailable");
    sink.boolean(view.visibility_available);
    sink.key("apps");
    sink.begin_array();
    for (const auto& app : view.apps) {
        sink.begin_object();
        ov_key_text(sink, "projectId", std::to_string(app.project_id));
        ov_key_text(sink, "name", app.name);
        ov_key_text(sink, "store", app.store == Store::google ? "google" : "apple");
        ov_key_text(sink, "kind", storage::enum_text(app.kind));
        sink.key("iconUrl");
        sink.text(app.icon_url);
        ov_key_text(sink, "mainMarket", app.main_market);
        ov_key_count(sink, "markets", app.markets);
        sink.key("checkedAt");
        if (app.checked_at) {
            sink.text(format_rfc3339_seconds(*app.checked_at));
        } else {
            sink.null();
        }
        sink.key("now");
        write_measures(sink, app.now);
        write_audit(sink, app.audit);
        sink.key("changes");
        sink.begin_array();
        for (const auto& change : app.changes) write_change(sink, change);
        sink.end_array();
        sink.key("trend");
        write_trend(sink, app.trend);
        sink.key("trafficConnected");
        sink.boolean(app.traffic_connected);
        sink.key("traffic");
        sink.begin_array();
        for (const auto& t : app.traffic) {
            sink.begin_object();
            ov_key_count(sink, "days", t.days);
            ov_key_text(sink, "from", format_day(t.from));
            ov_key_text(sink, "to", format_day(t.to));
            ov_key_count(sink, "daysReported", t.days_reported);
            ov_key_count(sink, "downloads", t.downloads);
            ov_key_count(sink, "pageViews", t.page_views);
            ov_key_percent(sink, "conversionPct", t.conversion);
            ov_key_percent(sink, "downloadsChangePct", t.downloads_change);
            ov_key_percent(sink, "conversionChangePct", t.conversion_change);
            sink.end_object();
        }
        sink.end_array();
        sink.key("scores");
        write_scores(sink, app.scores);
        sink.end_object();
    }
    sink.end_array();
    sink.end_object();
}

void write_app_insights_view(FieldSink& sink, const AppInsightsView& view) {
    sink.begin_object();
    ov_key_text(sink, "projectId", view.project_id);
    ov_key_count(sink, "days", view.days);
    ov_key_text(sink, "today", format_day(view.today));
    sink.key("visibilityAvailable");
    sink.boolean(view.visibility_available);
    sink.key("now");
    write_measures(sink, view.now);
    sink.key("change");
    write_change(sink, view.change);
    write_audit(sink, view.audit);
    sink.key("trend");
    write_trend(sink, view.trend);
    sink.key("countries");
    sink.begin_array();
    for (const auto& country : view.countries) {
        sink.begin_object();
        ov_key_text(sink, "country", country.country);
        ov_key_text(sink, "name", country.name);
        sink.key("now");
        write_measures(sink, country.now);
        sink.key("change");
        write_change(sink, country.change);
        sink.end_object();
    }
    sink.end_array();
    sink.key("scores");
    write_scores(sink, view.scores);
    sink.key("nearTop");
    sink.begin_array();
    for (const auto& near : view.near_top) {
        sink.begin_object();
        ov_key_text(sink, "keywordId", std::to_string(near.keyword_id));
        ov_key_text(sink, "label", near.label);
        ov_key_text(sink, "country", near.country);
        ov_key_text(sink, "phrase", near.phrase);
        ov_key_count(sink, "rank", near.rank);
        ov_key_count(sink, "demand", near.demand);
        ov_key_text(sink, "demandSource", demand_source_word(near.popularity));
        sink.end_object();
    }
    sink.end_array();
    for (const auto& [key, moves] :
         {std::pair{"risers", &view.risers}, {"fallers", &view.fallers}}) {
        sink.key(key);
        sink.begin_array();
        for (const auto& move : *moves) {
            sink.begin_object();
            ov_key_text(sink, "keywordId", std::to_string(move.keyword_id));
            ov_key_text(sink, "label", move.label);
            ov_key_text(sink, "country", move.country);
            ov_key_text(sink, "phrase", move.phrase);
            sink.key("before");
            sink.unsigned_integer(move.before);
            sink.key("after");
            sink.unsigned_integer(move.after);
            sink.key("change");
            sink.signed_integer(move.change);
            ov_key_count(sink, "demand", move.demand);
            ov_key_text(sink, "demandSource", demand_source_word(move.popularity));
            sink.end_object();
        }
        sink.end_array();
    }
    sink.end_object();
}

}  // namespace vorlaquin::engine
