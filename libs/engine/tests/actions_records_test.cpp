#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/actions/records.hpp"
#include "vorlaquin/engine/views/field_sink.hpp"

namespace vorlaquin::engine {
namespace {

rules::ActionCandidate records_candidate(rules::ActionTarget target) {
    rules::ActionCandidate c;
    c.action.title = "Reply to \"bad\" reviews";
    c.action.why = "3 reviews\nwithout a reply.";
    c.action.evidence = {{"Reviews", "3"}};
    c.action.country = "us";
    c.action.target = std::move(target);
    c.impact = 62;
    return c;
}

TEST(ActionRecords, SnapshotWritesReadsAndWritesTheSameText) {
    const auto snapshot = action_snapshot_of(
        records_candidate(rules::ReviewsTarget{"us", "crash", true, true}));
    const auto text = write_action_snapshot(snapshot);
    EXPECT_EQ(text,
              R"({"title":"Reply to \"bad\" reviews","why":"3 reviews\nwithout a reply.",)"
              R"("evidence":[{"label":"Reviews","value":"3"}],"impact":62,"band":"high",)"
              R"("country":"us","locale":null,"phrase":null,"go":{"kind":"reviews","keywordId":null,)"
              R"("country":null,"eventId":null,"reviews":{"stars":[1,2],"replied":"unreplied",)"
              R"("market":"us","search":"crash"}}})");
    const auto read = read_action_snapshot(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, snapshot);
    EXPECT_EQ(write_action_snapshot(*read), text);
}

TEST(ActionRecords, GoTargets) {
    const auto keyword = action_go_of(rules::KeywordTarget{"us", 42});
    EXPECT_EQ(keyword, (ActionGo{ActionGoKind::keyword, "42", "us", std::nullopt, std::nullopt}));
    const auto neither = action_go_of(rules::ReviewsTarget{});
    ASSERT_TRUE(neither.reviews.has_value());
    EXPECT_TRUE(neither.reviews->stars.empty());
    EXPECT_EQ(neither.reviews->replied, ReplyFilter::all);
    EXPECT_EQ(action_go_of(rules::ChangesTarget{7}).event_id, "7");
    EXPECT_EQ(action_go_of(rules::AnalyticsTarget{}).kind, ActionGoKind::analytics);
}

TEST(ActionRecords, ReaderAcceptsOtherFormsAndRefusesBadOnes) {
    const std::string go = R"("go":{"kind":"studio"})";
    const struct {
        std::string text;
        bool reads;
    } cases[] = {
        {R"({"why":"w","title":"t","evidence":[],"impact":0,"band":"low",)" + go + "}", true},
        {R"( ["t","w",[["a","b"]],5,"medium",null,null,null,["keyword","1","us"]] )", true},
        {R"({"title":"t","why":"w","evidence":[],"impact":0,"band":"low","extra":1,)" + go + "}",
         true},
        {R"({"title":"t","why":"w","evidence":[],"impact":0,"band":"urgent",)" + go + "}", false},
        {R"({"title":"t","why":"w","evidence":[],"impact":300,"band":"low",)" + go + "}", false},
        {R"({"title":"t","why":"w","evidence":[],"impact":-1,"band":"low",)" + go + "}", false},
        {R"({"title":"t","why":"w","evidence":[],"impact":1.5,"band":"low",)" + go + "}", false},
        {R"({"title":"t","title":"u","why":"w","evidence":[],"impact":0,"band":"low",)" + go + "}",
         false},
        {R"({"title":"t","why":"w","evidence":[],"impact":0,"band":"Low",)" + go + "}", false},
        {R"({"title":"t","why":"w","evidence":[],"impact":0,"band":"low"})", false},
        {R"({"title":"t","why":"w","evidence":[],"impact":0,"band":"low",)" + go + "} x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(read_action_snapshot(c.text).has_value(), c.reads) << c.text;

    // A copy stored before the reviews filter existed reads with none.
    const auto old = read_action_snapshot(
        R"({"title":"t","why":"w","evidence":[],"impact":9,"band":"low","go":{"kind":"reviews"}})");
    ASSERT_TRUE(old.has_value());
    EXPECT_FALSE(old->go.reviews.has_value());
    const auto replied = read_action_snapshot(
        R"({"title":"t","why":"w","evidence":[],"impact":9,"band":"low","go":{"kind":"reviews",)"
        R"("reviews":{"stars":[5],"replied":"replied"}}})");
    ASSERT_TRUE(replied.has_value());
    EXPECT_EQ(replied->go.reviews->replied, ReplyFilter::replied);

    EXPECT_EQ(read_action_metric(R"({"label":"Rank","text":"#3","value":3})")->value, 3.0);
    EXPECT_FALSE(read_action_metric(R"({"label":"Rank","text":"#3"})")->value.has_value());
    EXPECT_FALSE(read_action_metric(R"({"label":"Rank"})").has_value());
}

TEST(ActionRecords, ItemKeysInDeclaredOrder) {
    ActionItem item;
    item.id = "329ce04d94584592";
    item.project_id = "1";
    item.app_name = "Snapix";
    item.rule = "push_top10";
    item.shown = action_snapshot_of(records_candidate(rules::StudioTarget{}));
    item.status = storage::ActionStatus::done;
    item.done_at = UtcTime{std::chrono::milliseconds{1'740'821'400'123}};
    item.done_check = ActionDoneCheck::still_firing;
    item.first_seen = item.last_seen = UtcTime{std::chrono::milliseconds{1'740'821'400'000}};
    JsonTextSink sink;
    write_action_item(sink, item);
    const auto json = nlohmann::ordered_json::parse(sink.take());
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "id", "projectId", "appName", "store", "rule", "title", "why", "evidence",
                        "impact", "band", "country", "locale", "phrase", "go", "status",
                        "snoozedUntil", "doneAt", "doneCheck", "metricAtDone", "metricNow",
                        "firing", "firstSeen", "lastSeen"}));
    EXPECT_EQ(json["doneAt"], "2025-03-01T09:30:00Z");
    EXPECT_EQ(json["doneCheck"], "still_firing");
    EXPECT_TRUE(json["metricAtDone"].is_null());
}

}  // namespace
}  // namespace vorlaquin::engine
