// The declaration text against the writers: for a fixture whose every list holds an element and
// whose every optional record is present, each object a writer emits has exactly the declared
// field names, in the declared order, down through every nested record the text declares.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "api_test_support.hpp"
#include "vorlaquin/engine/actions/actions_view.hpp"
#include "vorlaquin/engine/actions/change_impact.hpp"
#include "vorlaquin/engine/ai/ai_calls.hpp"
#include "vorlaquin/engine/api/declarations.hpp"
#include "vorlaquin/engine/consoles/accounts_view.hpp"
#include "vorlaquin/engine/consoles/console_apps.hpp"
#include "vorlaquin/engine/events.hpp"
#include "vorlaquin/engine/mcp_http/control.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/engine/queries/writers.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"
#include "vorlaquin/engine/views/overview.hpp"
#include "vorlaquin/engine/views/writers.hpp"
#include "vorlaquin/rules/markets.hpp"

namespace vorlaquin::engine {
namespace {

using OrderedJson = nlohmann::ordered_json;

template <class Write>
OrderedJson contract_written(Write write) {
    OrderedJsonValueSink sink;
    write(static_cast<FieldSink&>(sink));
    return sink.take();
}

// Walks `value` as the declaration `type_name` describes it; records every declaration met.
class ContractWalk {
  public:
    explicit ContractWalk(std::string text) : text_(std::move(text)) {}

    void object(std::string_view type_name, const OrderedJson& value, const std::string& path) {
        const auto body = api_test::declaration_body(text_, type_name);
        ASSERT_FALSE(body.empty()) << type_name << " is not declared (at " << path << ")";
        if (!body.starts_with("{ ")) return;  // a union: nothing to descend into
        ASSERT_TRUE(value.is_object()) << path;
        met_.insert(std::string(type_name));
        const auto fields = api_test::object_fields(body);
        std::vector<std::string> declared;
        for (const auto& field : fields) declared.push_back(field.name);
        std::vector<std::string> written;
        for (const auto& item : value.items()) written.push_back(item.key());
        EXPECT_EQ(written, declared) << type_name << " at " << path;
        for (const auto& field : fields) {
            if (!value.contains(field.name)) continue;
            const auto& member = value.at(field.name);
            const bool map = field.type.starts_with("{ [key in string]: ");
            const auto element = api_test::element_type(field.type);
            if (api_test::declaration_body(text_, element).empty()) continue;  // base text
            value_of(element, member, map, path + "." + field.name);
        }
    }

    const std::set<std::string>& met() const { return met_; }

  private:
    void value_of(std::string_view element, const OrderedJson& value, bool map,
                  const std::string& path) {
        if (value.is_null()) return;
        if (map) {
            for (const auto& item : value.items()) {
                value_of(element, item.value(), false, path + "[" + item.key() + "]");
            }
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                value_of(element, value[i], false, path + "[" + std::to_string(i) + "]");
            }
        } else {
            object(element, value, path);
        }
    }

    std::string text_;
    std::set<std::string> met_;
};

AppSummary contract_app() {
    AppSummary app;
    app.id = "284882215";
    app.name = "Tiny Notes";
    app.subtitle = "Notes";
    app.installs = 1000;
    app.rating = 4.5F;
    return app;
}

CompetitorRow contract_competitor() {
    CompetitorRow row;
    row.app = contract_app();
    row.avg_rank = 4.0;
    return row;
}

ProjectSummary contract_project() {
    ProjectSummary project;
    project.id = "1";
    project.name = "Tiny Notes";
    project.app_id = "284882215";
    project.markets = {"us"};
    project.main_market = "us";
    return project;
}

Cell contract_cell() {
    Cell cell;
    cell.phrase = "notes";
    cell.rank = 3;
    cell.history.push_back(RankPoint{"2026-12-01", 3, 40, 20, false});
    cell.popularity = CellPopularity{};
    cell.pop_last_reported = LastReported{10, "2026-11-30"};
    cell.brand_search = BrandSearchInfo{"1", "Leader", 10'000, 30};
    cell.listing_cover = ListingCover::title;
    return cell;
}

TEST(ApiContractTest, SnapshotFieldsAreTheKeysItsWriterEmits) {
    Snapshot snapshot;
    snapshot.projects.push_back(contract_project());
    snapshot.folders.push_back(FolderView{"2", "Work", 0});
    Job job;
    job.id = 7;
    job.label = "Checking ranks";
    job.ai_pause = AiPauseView{};
    snapshot.jobs.push_back(job);

    ContractWalk walk(api::api_declarations());
    walk.object("Snapshot", contract_written([&](FieldSink& s) { write_snapshot(s, snapshot); }),
                "Snapshot");
    const std::set<std::string> expected = {"Snapshot",    "ProjectSummary", "Folder",       "Job",
                                            "AiPauseView", "Settings",       "AlertSettings"};
    EXPECT_EQ(walk.met(), expected);
}

TEST(ApiContractTest, BoardAndCellFieldsAreTheKeysTheirWritersEmit) {
    Board board;
    board.project = contract_project();
    board.markets.push_back(rules::find_market(Store::apple, "us"));
    BoardRow row;
    row.keyword_id = "3";
    row.label = "notes";
    row.cells.emplace("us", contract_cell());
    board.sections.push_back(BoardSection{SectionId::listing, {row}});
    board.competitors.push_back(contract_competitor());
    board.competitors_by_market["us"].push_back(contract_competitor());
    board.avoid.push_back(AvoidPhraseView{"free", std::nullopt, "2026-12-01T00:00:00Z"});
    board.untracked_words.push_back(UntrackedWord{"tiny", WordField::title, std::nullopt});
    CoverageItem item{"3", "notes", {"us"}, SectionId::listing};
    board.listing_coverage = ListingCoverageNote{"2026-12-01T00:00:00Z", {item}, {item}};

    ContractWalk walk(api::api_declarations());
    walk.object("Board", contract_written([&](FieldSink& s) { write_board(s, board); }), "Board");
    const std::set<std::string> expected = {"Board",
                                            "ProjectSummary",
                                            "MarketInfo",
                                            "BoardSection",
                                            "BoardRow",
                                            "Cell",
                                            "Point",
                                            "Estimate",
                                            "CellPopularity",
                                            "LastReported",
                                            "BrandSearchInfo",
                                            "RowSummary",
                                            "CompetitorRow",
                                            "AppSummary",
                                            "AvoidPhraseView",
                                            "UntrackedWord",
                                            "ListingCoverageNote",
                                            "CoverageItem"};
    EXPECT_EQ(walk.met(), expected);

    ContractWalk cell_walk(api::api_declarations());
    const Cell cell = contract_cell();
    cell_walk.object("Cell", contract_written([&](FieldSink& s) { write_cell(s, cell); }), "Cell");
    EXPECT_TRUE(cell_walk.met().contains("BrandSearchInfo"));
}

TEST(ApiContractTest, TermDetailFieldsAreTheKeysItsWriterEmits) {
    TermDetail detail;
    detail.project_id = "1";
    detail.keyword_id = "3";
    detail.label = "notes";
    detail.market = rules::find_market(Store::apple, "us");
    detail.cell = contract_cell();
    detail.search = SearchInfo{"notes", "en", 200, false, 0};
    detail.provenance = EstimateProvenanceView{};
    TermResult result;
    result.position = 1;
    result.app = contract_app();
    result.matches.push_back(MatchRange{MatchField::title, 0, 5});
    detail.top.push_back(result);
    detail.competitors.push_back(contract_competitor());

    ContractWalk walk(api::api_declarations());
    walk.object("TermDetail", contract_written([&](FieldSink& s) { write_term_detail(s, detail); }),
                "TermDetail");
    for (const auto* name : {"MarketInfo", "Cell", "SearchInfo", "EstimateProvenanceView",
                             "TermResult", "MatchRange", "AppSummary", "CompetitorRow"}) {
        EXPECT_TRUE(walk.met().contains(name)) << name;
    }
}

TEST(ApiContractTest, OptimizerStateFieldsAreTheKeysItsWriterEmits) {
    OptimizerState state;
    state.project_id = "1";
    state.current.locale = "en-US";
    ListingOption option;
    option.id = "opt-1";
    option.phrases.push_back(OptionPhrase{});
    state.options.push_back(option);
    LocaleDraft draft;
    draft.locale = "de-DE";
    draft.candidates.push_back(LocaleCandidates{"notes", {LocaleCandidate{}}});
    draft.metrics.current = rules::Listing{};
    draft.edited_fields.push_back(rules::ListingField::title);
    state.locales.push_back(draft);
    CopyAnalysis analysis;
    analysis.phrases.push_back(PhraseDensity{});
    state.copy.analysis.push_back(analysis);
    state.copy.current_analysis.push_back(analysis);
    state.last_error = OptimizerRunError{};
    state.failed_locales.push_back(LocaleFailure{"fr-FR", "the AI did not answer"});
    state.review.changes.push_back(ReviewChange{});
    state.review.looks.push_back(ReviewLook{});
    state.review.runs.push_back(ReviewRun{});
    FieldEdit edit;
    edit.locale = "en-US";
    state.history.undo.push_back(HistoryStep{"Edit name", {edit}});
    state.history.redo.push_back(HistoryStep{"Edit name", {edit}});
    state.renames.push_back(NameRename{});
    rules::ListingCheck check;
    check.message = "Too long.";
    state.text_checks.current.push_back(check);
    state.text_checks.options["opt-1"].push_back(check);
    state.text_checks.locales["de-DE"].push_back(check);
    state.text_checks.copy.push_back(check);

    ContractWalk walk(api::api_declarations());
    walk.object("OptimizerState",
                contract_written([&](FieldSink& s) { write_optimizer_state(s, state); }),
                "OptimizerState");
    const std::set<std::string> expected = {
        "OptimizerState",   "Listing",           "ListingOption", "OptionPhrase", "LocaleDraft",
        "LocaleCandidates", "LocaleCandidate",   "LocaleMetrics", "ListingCopy",  "CopyAnalysis",
        "PhraseDensity",    "OptimizerRunError", "LocaleFailure", "ListingLinks", "FinalReview",
        "ReviewChange",     "ReviewLook",        "ReviewRun",     "EditHistory",  "HistoryStep",
        "FieldEdit",        "NameRename",        "TextChecks",    "ListingCheck"};
    EXPECT_EQ(walk.met(), expected);
}

TEST(ApiContractTest, EventPayloadFieldsAreTheKeysTheEventsCarry) {
    Job job;
    job.ai_pause = AiPauseView{};
    RankAlertEvent alert;
    alert.from = 5;
    alert.to = 2;
    struct Case {
        EngineEvent event;
        std::string_view declaration;
    };
    const Case cases[] = {
        {StateChanged{std::vector<std::int64_t>{1, 2}}, "StateChanged"},
        {StateChanged{}, "StateChanged"},
        {job, "Job"},
        {alert, "RankAlertEvent"},
        {UpdateStatus{UpdateState::downloading, "1.2.0", "1.3.0", "Faster checks", 40.0, {}},
         "UpdateStatus"},
        {ScreenshotsRenderRequest{7}, "ScreenshotsRenderRequest"},
    };
    for (const auto& c : cases) {
        const auto payload = event_payload(c.event);
        ASSERT_TRUE(payload) << c.declaration;
        ContractWalk walk(api::api_declarations());
        walk.object(c.declaration, *payload, std::string(event_channel(c.event)));
        EXPECT_TRUE(walk.met().contains(std::string(c.declaration)));
    }
}

TEST(ApiContractTest, ActionsViewFieldsAreTheKeysItsWriterEmits) {
    ActionItem item;
    item.id = "f1";
    item.project_id = "1";
    item.app_name = "Tiny Notes";
    item.rule = "keyword_gap";
    item.shown.title = "Add a phrase";
    item.shown.evidence.push_back(rules::ActionEvidence{"Demand", "40"});
    item.shown.country = "us";
    item.shown.locale = "en-US";
    item.shown.phrase = "notes";
    item.shown.go.kind = ActionGoKind::reviews;
    item.shown.go.keyword_id = "3";
    item.shown.go.country = "us";
    item.shown.go.event_id = "4";
    item.shown.go.reviews = ActionReviewsGo{{1, 2}, ReplyFilter::unreplied, "us", "crash"};
    item.snoozed_until = item.first_seen;
    item.done_at = item.first_seen;
    item.done_check = ActionDoneCheck::still_firing;
    item.metric_at_done = rules::ActionMetric{"Rank", 12.0, "#12"};
    item.metric_now = rules::ActionMetric{"Rank", 4.0, "#4"};
    ActionsView view;
    view.project_id = "1";
    view.items.push_back(item);

    ContractWalk walk(api::api_declarations());
    walk.object("ActionsView", contract_written([&](FieldSink& s) { write_actions_view(s, view); }),
                "ActionsView");
    const std::set<std::string> expected = {"ActionsView", "ActionItem",   "ActionEvidence",
                                            "ActionGo",    "ActionMetric", "ActionReviewsGo",
                                            "ActionCounts"};
    EXPECT_EQ(walk.met(), expected);
}

TEST(ApiContractTest, ChangeImpactViewFieldsAreTheKeysItsWriterEmits) {
    KeywordMoveView move{"3", "notes", "us", 9, 4, 5};
    MarketImpactView market;
    market.country = "us";
    market.name = "United States";
    market.ranks.risers.push_back(move);
    market.ranks.fallers.push_back(move);
    market.ratings.average_change = 0.2;
    ChangeEventView event;
    event.id = 4;
    event.label = "Listing published";
    event.live_day = event.day;
    event.note = "new name";
    event.version = "2.0";
    storage::ChangeFieldRow field;
    field.locale = "en-US";
    event.fields.push_back(field);
    event.overlaps.push_back(5);
    event.overall = market;
    event.markets.push_back(market);
    ChangeImpactView view;
    view.project_id = 1;
    view.traffic_through = view.today;
    view.events.push_back(event);

    ContractWalk walk(api::api_declarations());
    walk.object("ChangeImpactView",
                contract_written([&](FieldSink& s) { write_change_impact_view(s, view); }),
                "ChangeImpactView");
    for (const auto* name :
         {"ChangeEventView", "ChangeFieldView", "ImpactWindowView", "MarketImpactView",
          "RankImpactView", "RankWindowView", "KeywordMoveView", "SearchScoreImpactView",
          "TrafficImpactView", "TrafficWindowView", "RatingImpactView", "RatingWindowView"}) {
        EXPECT_TRUE(walk.met().contains(name)) << name;
    }
}

TEST(ApiContractTest, ConsoleAccountFieldsAreTheKeysTheAccountListEmits) {
    const std::vector<ConsoleAccount> accounts = {
        {"1", Store::google, "Play", 2, "error", "key revoked", {"com.example.notes"}},
    };
    const auto written = console_accounts_json(accounts);
    ASSERT_EQ(written.size(), 1u);
    ContractWalk walk(api::api_declarations());
    walk.object("ConsoleAccount", written[0], "ConsoleAccount");
    EXPECT_TRUE(walk.met().contains("ConsoleAccount"));
}

TEST(ApiContractTest, QueryResultFieldsAreTheKeysTheirWritersEmit) {
    struct Case {
        std::string_view declaration;
        OrderedJson written;
    };
    const Case cases[] = {
        {"CalibrationView",
         contract_written([](FieldSink& s) { write_calibration_view(s, CalibrationView{}); })},
        {"NextVersion",
         contract_written([](FieldSink& s) { write_next_version(s, NextVersion{}); })},
        {"PopularSearches",
         contract_written([](FieldSink& s) { write_popular_searches(s, PopularSearches{}); })},
        {"SearchTermsView",
         contract_written([](FieldSink& s) { write_search_terms_view(s, SearchTermsView{}); })},
        {"AiCallLog", ai_call_log_json(AiCallLog{})},
        {"ConsoleApp", console_apps_json({ConsoleApp{}})[0]},
        {"McpHttpStatus", mcp_http_status_json(McpHttpStatus{})},
    };
    for (const auto& c : cases) {
        ContractWalk walk(api::api_declarations());
        walk.object(c.declaration, c.written, std::string(c.declaration));
        EXPECT_TRUE(walk.met().contains(std::string(c.declaration)));
    }
}

OverviewMeasures contract_measures() {
    OverviewMeasures measures;
    measures.top_pairs.push_back(TopPair{3, "notes", "us", 2, true});
    measures.avg_rank = 4.5;
    measures.visibility = 12.0;
    return measures;
}

MarketScoreView contract_market_score() {
    MarketScoreView score;
    score.country = "us";
    score.name = "United States";
    score.change7 = 1.0;
    score.share_of_voice = 0.2;
    score.rivals.push_back(RivalShare{"1", "Leader", 0.4});
    return score;
}

TEST(ApiContractTest, DashboardAndInsightsFieldsAreTheKeysTheirWritersEmit) {
    DashboardApp app;
    app.project_id = 1;
    app.name = "Tiny Notes";
    app.icon_url = "https://example.com/icon.png";
    app.now = contract_measures();
    app.audit = 60;
    app.changes.push_back(OverviewChange{7, 1.0, 2, 1, -0.5, 3});
    app.trend.push_back(OverviewPoint{{}, 10.0, 2, 5});
    app.traffic.push_back(OverviewTraffic{7, {}, {}, 7, 100, 400, 0.25, 0.1, 0.02});
    app.scores.push_back(contract_market_score());
    DashboardView dashboard;
    dashboard.apps.push_back(app);

    ContractWalk dashboard_walk(api::api_declarations());
    dashboard_walk.object("DashboardView", contract_written([&](FieldSink& s) {
                              write_dashboard_view(s, dashboard);
                          }),
                          "DashboardView");
    for (const auto* name : {"DashboardApp", "OverviewMeasures", "TopPair", "OverviewChange",
                             "OverviewPoint", "OverviewTraffic", "MarketScoreView", "RivalShare"}) {
        EXPECT_TRUE(dashboard_walk.met().contains(name)) << name;
    }

    AppInsightsView insights;
    insights.project_id = "1";
    insights.now = contract_measures();
    insights.audit = 60;
    insights.trend.push_back(OverviewPoint{{}, 10.0, 2, 5});
    insights.countries.push_back(
        OverviewCountry{"us", "United States", contract_measures(), OverviewChange{}});
    insights.scores.push_back(contract_market_score());
    insights.near_top.push_back(NearTopPhrase{3, "notes", "us", "notes", 12, 40, true});
    const RankMoveView move{3, "notes", "us", "notes", 9, 4, 5, 40, false};
    insights.risers.push_back(move);
    insights.fallers.push_back(move);

    ContractWalk insights_walk(api::api_declarations());
    insights_walk.object("AppInsightsView", contract_written([&](FieldSink& s) {
                             write_app_insights_view(s, insights);
                         }),
                         "AppInsightsView");
    for (const auto* name :
         {"OverviewCountry", "OverviewMeasures", "TopPair", "OverviewChange", "OverviewPoint",
          "MarketScoreView", "RivalShare", "NearTopPhrase", "RankMoveView"}) {
        EXPECT_TRUE(insights_walk.met().contains(name)) << name;
    }
}

}  // namespace
}  // namespace vorlaquin::engine
