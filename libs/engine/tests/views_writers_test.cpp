#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/writers.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::engine {
namespace {

// The text form and the sorted value form of one write.
template <class Write>
std::string views_text_of(Write write) {
    JsonTextSink sink;
    write(static_cast<FieldSink&>(sink));
    EXPECT_FALSE(sink.error().has_value());
    return sink.take();
}

template <class Write>
nlohmann::json views_value_of(Write write) {
    JsonValueSink sink;
    write(static_cast<FieldSink&>(sink));
    return sink.take();
}

AppSummary views_bare_app() {
    AppSummary app;
    app.store = Store::apple;
    app.id = "284882215";
    app.name = "Tiny \"Notes\"";
    return app;
}

TEST(ViewsFieldSinkTest, BothSinksCarryTheSameValues) {
    auto write = [](FieldSink& sink) {
        sink.begin_object();
        sink.key("b");
        sink.begin_array();
        sink.unsigned_integer(std::uint64_t{3});
        sink.signed_integer(-4);
        sink.decimal(12.0);
        sink.one_decimal(-0.04);
        sink.number(std::nan(""));
        sink.whole(41.5);
        sink.begin_object();
        sink.end_object();
        sink.begin_array();
        sink.end_array();
        sink.end_array();
        sink.key("a");
        sink.text("line\n\"q\"\x01");
        sink.key("c");
        sink.null();
        sink.key("d");
        sink.boolean(false);
        sink.end_object();
    };
    const std::string text = views_text_of(write);
    EXPECT_EQ(text, R"({"b":[3,-4,12.0,0.0,null,42,{},[]],"a":"line\n\"q\"\u0001","c":null,"d":false})");
    const nlohmann::json value = views_value_of(write);
    EXPECT_EQ(value, nlohmann::json::parse(text));
    EXPECT_EQ(value.dump(), R"({"a":"line\n\"q\"\u0001","b":[3,-4,12.0,0.0,null,42,{},[]],"c":null,"d":false})");
}

TEST(ViewsFieldSinkTest, TextThatIsNotUtf8FailsTheTextSink) {
    JsonTextSink sink;
    sink.begin_array();
    sink.text("caf\xc3");
    sink.end_array();
    ASSERT_TRUE(sink.error().has_value());
}

TEST(ViewsWritersTest, AppSummaryWritesEveryKeyAndRoundsTheRating) {
    AppSummary app = views_bare_app();
    const std::string text = views_text_of([&](FieldSink& s) { write_app_summary(s, app); });
    EXPECT_EQ(text,
              R"({"store":"apple","id":"284882215","name":"Tiny \"Notes\"","subtitle":null,)"
              R"("developer":null,"iconUrl":null,"storeUrl":null,"genre":null,"ratingCount":0,)"
              R"("rating":null,"installs":null})");
    struct Case {
        float rating;
        const char* written;
    };
    for (const Case& c : {Case{4.66F, "4.7"}, Case{4.25F, "4.3"}, Case{5.0F, "5.0"}}) {
        app.rating = c.rating;
        const std::string out = views_text_of([&](FieldSink& s) { write_app_summary(s, app); });
        EXPECT_NE(out.find(std::string("\"rating\":") + c.written + ","), std::string::npos) << out;
    }
    const nlohmann::json sorted = views_value_of([&](FieldSink& s) { write_app_summary(s, app); });
    std::string keys;
    for (const auto& [key, value] : sorted.items()) keys += key + ",";
    EXPECT_EQ(keys, "developer,genre,iconUrl,id,installs,name,rating,ratingCount,store,storeUrl,subtitle,");
}

TEST(ViewsWritersTest, MarketInfoWritesEighteenKeysWithFiguresOrNull) {
    const rules::MarketInfo* us = rules::find_market(Store::apple, "us");
    ASSERT_NE(us, nullptr);
    const std::string text = views_text_of([&](FieldSink& s) { write_market_info(s, *us); });
    const auto ordered = nlohmann::ordered_json::parse(text);
    std::string keys;
    for (const auto& [key, value] : ordered.items()) keys += key + ",";
    EXPECT_EQ(keys,
              "store,country,name,region,appleStorefrontId,appleLanguageId,searchLanguage,"
              "listingLocales,englishSearch,keywordLocale,featured,populationM,smartphoneUsersM,"
              "platformSharePct,gdpPppPerCapita,accessPct,accessNote,potential,");
    EXPECT_NE(text.find(R"("platformSharePct":57.0,"gdpPppPerCapita":85000,"accessPct":100.0)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("potential":10.0})"), std::string::npos) << text;

    rules::MarketInfo unknown = *us;
    unknown.populationM.reset();
    unknown.smartphoneUsersM.reset();
    unknown.platformSharePct.reset();
    unknown.gdpPppPerCapita.reset();
    const auto value = views_value_of([&](FieldSink& s) { write_market_info(s, unknown); });
    for (const char* key : {"populationM", "smartphoneUsersM", "platformSharePct", "gdpPppPerCapita"}) {
        EXPECT_TRUE(value.at(key).is_null()) << key;
    }
}

TEST(ViewsWritersTest, MarketListsHoldTheWholeCatalogueInOrder) {
    struct Case {
        Store store;
        std::size_t count;
    };
    for (const Case& c : {Case{Store::apple, 175}, Case{Store::google, 53}}) {
        const auto list = nlohmann::ordered_json::parse(
            views_text_of([&](FieldSink& s) { write_market_list(s, c.store); }));
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.front().at("country"), "us");
        for (const auto& market : list) EXPECT_EQ(market.size(), 18u);
    }
}

CompetitorRow views_rival(std::optional<double> avg_rank, double score) {
    CompetitorRow row;
    row.app = views_bare_app();
    row.relation = CompetitorRelation::losing_to;
    row.avg_rank = avg_rank;
    row.score = score;
    row.gap_score = std::numeric_limits<double>::infinity();
    return row;
}

TEST(ViewsWritersTest, RivalNumbersAreWrittenToOneDecimal) {
    const CompetitorRow rows[] = {views_rival(4.0, 4.25), views_rival(std::nullopt, -0.04)};
    const auto list = views_value_of([&](FieldSink& s) { write_competitor_rows(s, rows); });
    const std::string text = views_text_of([&](FieldSink& s) { write_competitor_rows(s, rows); });
    EXPECT_NE(text.find(R"("avgRank":4.0,)"), std::string::npos);
    EXPECT_NE(text.find(R"("score":4.3,)"), std::string::npos);
    EXPECT_NE(text.find(R"("avgRank":null,)"), std::string::npos);
    EXPECT_NE(text.find(R"("score":0.0,)"), std::string::npos);
    EXPECT_EQ(list[0].at("gapScore"), 0.0);
    EXPECT_EQ(list[0].at("relation"), "losing_to");
}

Board views_board() {
    Board board;
    board.project.id = "7";
    board.project.name = "Notes";
    board.project.markets = {"us", "de", "fr"};
    board.project.main_market = "us";
    for (const char* code : {"us", "de", "fr"}) {
        board.markets.push_back(rules::find_market(Store::apple, code));
        board.competitors_by_market[code] = {};
    }
    BoardRow row;
    row.keyword_id = "11";
    row.label = "notes";
    for (const char* code : {"us", "de", "fr"}) row.cells[code].phrase = "notes";
    row.summary.avg_volume = 41.5;
    row.summary.avg_difficulty = 41.49;
    row.summary.added_at = "2026-01-02T03:04:05Z";
    board.sections.push_back({SectionId::listing, {row}});
    board.sections.push_back({SectionId::idea, {}});
    return board;
}

TEST(ViewsWritersTest, BoardKeepsMarketOrderAndSortsItsMaps) {
    const Board board = views_board();
    const std::string text = views_text_of([&](FieldSink& s) { write_board(s, board); });
    const auto doc = nlohmann::ordered_json::parse(text);
    auto countries = [](const nlohmann::ordered_json& list) {
        std::string out;
        for (const auto& m : list) out += m.at("country").get<std::string>() + ",";
        return out;
    };
    auto keys = [](const nlohmann::ordered_json& object) {
        std::string out;
        for (const auto& [key, value] : object.items()) out += key + ",";
        return out;
    };
    EXPECT_EQ(countries(doc.at("markets")), "us,de,fr,");
    EXPECT_EQ(doc.at("project").at("markets"), nlohmann::ordered_json({"us", "de", "fr"}));
    const auto& first_row = doc.at("sections")[0].at("rows")[0];
    EXPECT_EQ(keys(first_row.at("cells")), "de,fr,us,");
    EXPECT_EQ(keys(doc.at("competitorsByMarket")), "de,fr,us,");
    EXPECT_EQ(first_row.at("summary").at("avgVolume"), 42);
    EXPECT_EQ(first_row.at("summary").at("avgDifficulty"), 41);
    EXPECT_TRUE(first_row.at("summary").at("avgPopularity").is_null());
    EXPECT_EQ(keys(doc),
              "project,markets,sections,competitors,competitorsByMarket,checkedAt,avoid,"
              "untrackedWords,listingCoverage,");
    EXPECT_EQ(doc.at("sections")[1].dump(), R"({"id":"idea","rows":[]})");
    EXPECT_EQ(views_value_of([&](FieldSink& s) { write_board(s, board); }),
              nlohmann::json::parse(text));
}

TEST(ViewsWritersTest, UncheckedCellWritesEveryKey) {
    Cell cell;
    cell.phrase = "notes";
    const std::string text = views_text_of([&](FieldSink& s) { write_cell(s, cell); });
    EXPECT_EQ(text,
              R"({"phrase":"notes","rank":null,"prevRank":null,"history":[],)"
              R"("estimate":{"volume":null,"difficulty":null},"popularity":null,)"
              R"("verdict":"unchecked","checked":false,"overridden":false,"opportunity":null,)"
              R"("demandSource":"estimate","calibration":"unchecked","top5Ratings":null,)"
              R"("popState":"unknown","popFloor":null,"demand":null,"popLastReported":null,)"
              R"("brandSearch":null,"listingCover":null})");
}

TEST(ViewsWritersTest, TermDetailRoundsDensityAndRelevance) {
    TermDetail detail;
    detail.project_id = "7";
    detail.keyword_id = "11";
    detail.market = rules::find_market(Store::apple, "de");
    struct Case {
        double density;
        const char* pct;
    };
    for (const Case& c : {Case{0.8234, "82.3"}, Case{0.82349, "82.3"}, Case{0.82351, "82.4"},
                          Case{1.0, "100.0"}}) {
        EstimateProvenanceView provenance;
        provenance.density = c.density;
        detail.provenance = provenance;
        const std::string text = views_text_of([&](FieldSink& s) { write_term_detail(s, detail); });
        EXPECT_NE(text.find(std::string("\"densityPct\":") + c.pct + ","), std::string::npos)
            << text;
    }
    TermResult result;
    result.position = 1;
    result.app = views_bare_app();
    result.relevance = 0.35F;
    detail.top = {result};
    detail.provenance.reset();
    const auto value = views_value_of([&](FieldSink& s) { write_term_detail(s, detail); });
    EXPECT_EQ(value.at("top")[0].at("relevance"), 0.4);
    EXPECT_TRUE(value.at("search").is_null());
    EXPECT_TRUE(value.at("volatility").is_null());
    EXPECT_EQ(value.at("market").at("country"), "de");
}

TEST(ViewsWritersTest, UnsavedSettingsHaveNoDefaultMarkets) {
    const std::string text =
        views_text_of([&](FieldSink& s) { write_settings(s, Settings{}); });
    EXPECT_EQ(text,
              R"({"theme":"system","checkSchedule":"off","checkHour":null,"checkSpeed":"normal",)"
              R"("parallelApps":2,"defaultMarkets":{},"metricDriver":"estimate","cellDisplay":"rank",)"
              R"("aiProvider":null,"aiModel":null,"aiBinaryPath":null,"aiEffort":"medium",)"
              R"("aiConcurrency":2,"aiFallback":true,"alerts":{"enabled":true,"threshold":5,)"
              R"("osNotifications":true,"onlyTop":100,"crossTop3":true,"crossTop10":true,)"
              R"("confirmDrops":false},"blurMode":false,"updateChannel":"stable","autoUpdate":true,)"
              R"("onboarded":false,"assistantAutoRunChecks":false,"aiLogFullText":false})");
    Settings saved;
    saved.default_markets["google"] = {"de", "us"};
    const auto value = views_value_of([&](FieldSink& s) { write_settings(s, saved); });
    EXPECT_EQ(value.at("defaultMarkets").dump(), R"({"google":["de","us"]})");
}

TEST(ViewsWritersTest, JobJsonIsTheJobWriter) {
    Job job;
    job.id = 5;
    job.label = "Checking ranks";
    job.status = JobStatus::stopped;
    job.eta_seconds = 0;
    const std::string text = views_text_of([&](FieldSink& s) { write_job(s, job); });
    EXPECT_EQ(job_json(job).dump(), text);
    EXPECT_EQ(text,
              R"({"id":"5","kind":"check","projectId":null,"label":"Checking ranks",)"
              R"("status":"stopped","done":0,"total":0,"etaSeconds":0,"startedAt":null,)"
              R"("finishedAt":null,"error":null,"manual":false,"message":null,)"
              R"("pausedUntil":null,"aiPause":null})");
}

}  // namespace
}  // namespace vorlaquin::engine
