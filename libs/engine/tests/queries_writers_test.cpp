// The result forms of the popularity and periphery queries: keys in declared order, absent values
// as null, times and days in their text forms.
#include <gtest/gtest.h>

#include "vorlaquin/engine/queries/writers.hpp"

namespace vorlaquin::engine {
namespace {

template <class Write>
std::string query_writer_text(Write write) {
    JsonTextSink sink;
    write(static_cast<FieldSink&>(sink));
    EXPECT_FALSE(sink.error().has_value());
    return sink.take();
}

TEST(QueryWritersTest, PopularitySearchesAndStatuses) {
    PopularSearches searches{"fit", "us", true, {{"fit app", 1, true}}};
    EXPECT_EQ(query_writer_text([&](FieldSink& s) { write_popular_searches(s, searches); }),
              R"({"seed":"fit","country":"us","supported":true,)"
              R"("searches":[{"phrase":"fit app","position":1,"tracked":true}]})");

    const std::vector<PopularityProviderStatus> statuses = {
        {PopularitySource::imported, std::nullopt, "Imported file", true, "kw.csv",
         parse_rfc3339("2025-03-01T10:00:00Z"), std::nullopt}};
    EXPECT_EQ(query_writer_text([&](FieldSink& s) { write_popularity_statuses(s, statuses); }),
              R"([{"source":"imported","store":null,"label":"Imported file","connected":true,)"
              R"("account":"kw.csv","lastFetchedAt":"2025-03-01T10:00:00Z","error":null}])");
}

TEST(QueryWritersTest, SearchTermsCalibrationAndVersion) {
    SearchTermsView view;
    view.project_id = "7";
    view.state = SearchTermsState::no_campaigns;
    view.next_refresh_at = parse_rfc3339("2025-03-08T10:00:00Z");
    SearchTermMarket market;
    market.country = "us";
    market.name = "United States";
    market.terms.push_back({"sleep", 10, 5, 1, 0.5});
    view.markets.push_back(market);
    EXPECT_EQ(
        query_writer_text([&](FieldSink& s) { write_search_terms_view(s, view); }),
        R"({"projectId":"7","days":30,"state":"no_campaigns","message":null,"error":null,)"
        R"("warning":null,"start":null,"end":null,"fetchedAt":null,"stale":false,)"
        R"("refreshing":false,"nextRefreshAt":"2025-03-08T10:00:00Z","campaigns":0,"markets":[)"
        R"({"country":"us","name":"United States","trackedMarket":false,"englishSearch":false,)"
        R"("totals":{"impressions":0,"taps":0,"installs":0},)"
        R"("lowVolume":{"impressions":0,"taps":0,"installs":0},"terms":[{"term":"sleep",)"
        R"("impressions":10,"taps":5,"installs":1,"ttr":0.5,"keyword":null,"matchType":null,)"
        R"("source":null,"keywords":0,"tracked":false,"keywordId":null,"avoided":false}]}]})");

    EXPECT_EQ(query_writer_text([&](FieldSink& s) { write_calibration_view(s, {9}); }),
              R"({"pairs":9,"spearman":null,"meanAbsError":null,"bandAgreement":null,)"
              R"("belowFloor":0,"belowFloorLow":0})");
    EXPECT_EQ(query_writer_text([&](FieldSink& s) {
                  write_next_version(s, {std::nullopt, ""});
              }),
              R"({"editable":null,"suggested":""})");
}

}  // namespace
}  // namespace vorlaquin::engine
