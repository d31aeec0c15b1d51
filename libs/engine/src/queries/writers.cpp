#include "vorlaquin/engine/queries/writers.hpp"

#include "vorlaquin/base/time.hpp"

namespace vorlaquin::engine {

namespace {

void write_time(FieldSink& sink, const std::optional<UtcTime>& time) {
    if (time) {
        sink.text(format_rfc3339_seconds(*time));
    } else {
        sink.null();
    }
}

void write_day(FieldSink& sink, const std::optional<Day>& day) {
    if (day) {
        sink.text(format_day(*day));
    } else {
        sink.null();
    }
}

void write_totals(FieldSink& sink, const SearchTermTotals& totals) {
    sink.begin_object();
    sink.key("impressions");
    sink.unsigned_integer(totals.impressions);
    sink.key("taps");
    sink.unsigned_integer(totals.taps);
    sink.key("installs");
    sink.unsigned_integer(totals.installs);
    sink.end_object();
}

void write_idea(FieldSink& sink, const SearchTermIdea& idea) {
    sink.begin_object();
    sink.key("term");
    sink.text(idea.term);
    sink.key("impressions");
    sink.unsigned_integer(idea.impressions);
    sink.key("taps");
    sink.unsigned_integer(idea.taps);
    sink.key("installs");
    sink.unsigned_integer(idea.installs);
    sink.key("ttr");
    sink.number(idea.ttr);
    sink.key("keyword");
    sink.text(idea.keyword);
    sink.key("matchType");
    sink.text(idea.match_type);
    sink.key("source");
    sink.text(idea.source);
    sink.key("keywords");
    sink.unsigned_integer(std::uint64_t{idea.keywords});
    sink.key("tracked");
    sink.boolean(idea.tracked);
    sink.key("keywordId");
    sink.text(idea.keyword_id);
    sink.key("avoided");
    sink.boolean(idea.avoided);
    sink.end_object();
}

void write_market(FieldSink& sink, const SearchTermMarket& market) {
    sink.begin_object();
    sink.key("country");
    sink.text(market.country);
    sink.key("name");
    sink.text(market.name);
    sink.key("trackedMarket");
    sink.boolean(market.tracked_market);
    sink.key("englishSearch");
    sink.boolean(market.english_search);
    sink.key("totals");
    write_totals(sink, market.totals);
    sink.key("lowVolume");
    write_totals(sink, market.low_volume);
    sink.key("terms");
    sink.begin_array();
    for (const auto& idea : market.terms) write_idea(sink, idea);
    sink.end_array();
    sink.end_object();
}

}  // namespace

void write_popular_searches(FieldSink& sink, const PopularSearches& result) {
    sink.begin_object();
    sink.key("seed");
    sink.text(result.seed);
    sink.key("country");
    sink.text(result.country);
    sink.key("supported");
    sink.boolean(result.supported);
    sink.key("searches");
    sink.begin_array();
    for (const auto& search : result.searches) {
        sink.begin_object();
        sink.key("phrase");
        sink.text(search.phrase);
        sink.key("position");
        sink.unsigned_integer(std::uint64_t{search.position});
        sink.key("tracked");
        sink.boolean(search.tracked);
        sink.end_object();
    }
    sink.end_array();
    sink.end_object();
}

void write_popularity_statuses(FieldSink& sink, std::span<const PopularityProviderStatus> list) {
    sink.begin_array();
    for (const auto& status : list) {
        sink.begin_object();
        sink.key("source");
        sink.text(kPopularitySourceNames[static_cast<std::size_t>(status.source)]);
        sink.key("store");
        if (status.store) {
            sink.text(store_wire_name(*status.store));
        } else {
            sink.null();
        }
        sink.key("label");
        sink.text(status.label);
        sink.key("connected");
        sink.boolean(status.connected);
        sink.key("account");
        sink.text(status.account);
        sink.key("lastFetchedAt");
        write_time(sink, status.last_fetched_at);
        sink.key("error");
        sink.text(status.error);
        sink.end_object();
    }
    sink.end_array();
}

void write_search_terms_view(FieldSink& sink, const SearchTermsView& view) {
    sink.begin_object();
    sink.key("projectId");
    sink.text(view.project_id);
    sink.key("days");
    sink.unsigned_integer(std::uint64_t{view.days});
    sink.key("state");
    sink.text(search_terms_state_name(view.state));
    sink.key("message");
    sink.text(view.message);
    sink.key("error");
    sink.text(view.error);
    sink.key("warning");
    sink.text(view.warning);
    sink.key("start");
    write_day(sink, view.start);
    sink.key("end");
    write_day(sink, view.end);
    sink.key("fetchedAt");
    write_time(sink, view.fetched_at);
    sink.key("stale");
    sink.boolean(view.stale);
    sink.key("refreshing");
    sink.boolean(view.refreshing);
    sink.key("nextRefreshAt");
    write_time(sink, view.next_refresh_at);
    sink.key("campaigns");
    sink.unsigned_integer(std::uint64_t{view.campaigns});
    sink.key("markets");
    sink.begin_array();
    for (const auto& market : view.markets) write_market(sink, market);
    sink.end_array();
    sink.end_object();
}

void write_calibration_view(FieldSink& sink, const CalibrationView& view) {
    sink.begin_object();
    sink.key("pairs");
    sink.unsigned_integer(std::uint64_t{view.pairs});
    sink.key("spearman");
    sink.number(view.spearman);
    sink.key("meanAbsError");
    sink.number(view.mean_abs_error);
    sink.key("bandAgreement");
    sink.number(view.band_agreement);
    sink.key("belowFloor");
    sink.unsigned_integer(std::uint64_t{view.below_floor});
    sink.key("belowFloorLow");
    sink.unsigned_integer(std::uint64_t{view.below_floor_low});
    sink.end_object();
}

void write_next_version(FieldSink& sink, const NextVersion& next) {
    sink.begin_object();
    sink.key("editable");
    sink.text(next.editable);
    sink.key("suggested");
    sink.text(next.suggested);
    sink.end_object();
}

}  // namespace vorlaquin::engine
