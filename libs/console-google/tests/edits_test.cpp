#include "vorlaquin/console-google/edits.hpp"

#include <future>

#include <gtest/gtest.h>

#include "play_fake.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::console_google {
namespace {

using K = PlayError::Kind;
using namespace std::chrono_literals;
using testing::api;
using testing::PlayFake;
using testkit::fake_json;
using testkit::fake_text;

const std::string kEdits = api("applications/com.a.b/edits");

TEST(OpenPlayEdit, TrimsTheNameAndChecksTheId) {
    PlayFake fake;
    fake.server.enqueue("POST", kEdits, fake_json(R"({"id":"Ab-1_2","expiryTimeSeconds":"99"})"));
    auto edit = open_play_edit(*fake.client, "  com.a.b\t");
    ASSERT_TRUE(edit) << display_play_error(edit.error());
    EXPECT_EQ(edit->package(), "com.a.b");
    EXPECT_EQ(edit->id(), "Ab-1_2");
    EXPECT_EQ(fake.server.requests_to(kEdits).at(0).body, "{}");
}

TEST(OpenPlayEdit, FailedCreatesReleaseTheLock) {
    const struct {
        testkit::FakeResponse answer;
        PlayError want;
    } cases[] = {
        {fake_json(R"({"id":"e.1"})"),
         PlayError::of(K::Unexpected, "edit id missing or malformed")},
        {fake_json(R"({"id":""})"), PlayError::of(K::Unexpected, "edit id missing or malformed")},
        {fake_json(R"({"id":"\u00e9"})"),
         PlayError::of(K::Unexpected, "edit id missing or malformed")},
        {fake_json(R"({"expiryTimeSeconds":"1"})"),
         PlayError::of(K::Unexpected, "missing field `id`")},
        {fake_json(R"("x")"),
         PlayError::of(K::Unexpected, R"(invalid type: string "x", expected struct EditResource)")},
        {fake_json(R"({"error":{"message":"gone"}})", 404), PlayError::of(K::NotFound, "gone")},
    };
    PlayFake fake;
    for (const auto& c : cases) {
        fake.server.enqueue("POST", kEdits, c.answer);
        EXPECT_EQ(open_play_edit(*fake.client, "com.a.b").error(), c.want);
    }
    // Every failure released the package's lock: this open proceeds at once.
    fake.server.enqueue("POST", kEdits, fake_json(R"({"id":"ok"})"));
    EXPECT_TRUE(open_play_edit(*fake.client, "com.a.b"));
}

TEST(OpenPlayEdit, InvalidPackageSendsNothing) {
    PlayFake fake;
    EXPECT_EQ(open_play_edit(*fake.client, " com..b ").error(),
              PlayError::of(K::InvalidInput, "invalid package name 'com..b'"));
    EXPECT_EQ(fake.server.request_count(), 0u);
}

TEST(OpenPlayEdit, SecondOpenOfOnePackageWaitsForTheFirstHandle) {
    PlayFake fake;
    fake.server.enqueue("POST", kEdits, fake_json(R"({"id":"first"})"));
    fake.server.enqueue("POST", kEdits, fake_json(R"({"id":"second"})"));
    fake.server.enqueue("POST", api("applications/com.other/edits"), fake_json(R"({"id":"o"})"));
    fake.server.enqueue("DELETE", kEdits + "/first", fake_json("{}"));
    auto first = open_play_edit(*fake.client, "com.a.b");
    ASSERT_TRUE(first);
    auto second =
        std::async(std::launch::async, [&] { return open_play_edit(*fake.client, " com.a.b "); });
    EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout);
    EXPECT_TRUE(open_play_edit(*fake.client, "com.other"));  // another package does not wait
    EXPECT_TRUE(delete_play_edit(std::move(*first)));
    auto opened = second.get();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id(), "second");
    EXPECT_EQ(fake.api_calls(),
              (std::vector<std::string>{
                  "POST applications/com.a.b/edits", "POST applications/com.other/edits",
                  "DELETE applications/com.a.b/edits/first", "POST applications/com.a.b/edits"}));
}

TEST(CommitPlayEdit, SendsTheFlagAndFallsBackForAutomaticReview) {
    const std::string commit = kEdits + "/e1:commit";
    const std::string automatic =
        R"({"error":{"message":"Changes are sent for review automatically. Remove the parameter."}})";
    const struct {
        std::string name;
        bool not_for_review;
        std::vector<testkit::FakeResponse> answers;
        Result<bool, PlayError> want;
        std::vector<std::string> queries;
    } cases[] = {
        {"flag set", true, {fake_json("{}")}, false, {"changesNotSentForReview=true"}},
        {"flag clear", false, {fake_json("{}")}, true, {"changesNotSentForReview=false"}},
        {"automatic review",
         true,
         {fake_json(automatic, 400), fake_json("{}")},
         true,
         {"changesNotSentForReview=true", ""}},
        {"second commit fails",
         false,
         {fake_json(automatic, 400), fake_json(R"({"error":{"message":"no"}})", 500)},
         unexpected(PlayError::api(500, "no")),
         {"changesNotSentForReview=false", ""}},
        {"403 with the text",
         true,
         {fake_json(automatic, 403)},
         unexpected(PlayError::forbidden(
             "Changes are sent for review automatically. Remove the parameter.",
             std::string(kForbiddenHint))),
         {"changesNotSentForReview=true"}},
        {"400 without the text",
         true,
         {fake_json(R"({"error":{"message":"bad"}})", 400)},
         unexpected(PlayError::api(400, "bad")),
         {"changesNotSentForReview=true"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayFake fake;
        testkit::LogCapture logs;
        fake.server.enqueue("POST", kEdits, fake_json(R"({"id":"e1"})"));
        for (const auto& a : c.answers) fake.server.enqueue("POST", commit, a);
        auto edit = open_play_edit(*fake.client, "com.a.b");
        ASSERT_TRUE(edit);
        EXPECT_EQ(commit_play_edit(*edit, c.not_for_review), c.want);
        std::vector<std::string> queries;
        for (const auto& r : fake.server.requests_to(commit)) queries.push_back(r.query());
        EXPECT_EQ(queries, c.queries);
        EXPECT_EQ(
            logs.with_message("Play sends this app's changes for review automatically").size(),
            c.queries.size() - 1);
    }
}

TEST(DeletePlayEdit, FailureIsLoggedAndStillReleasesTheLock) {
    PlayFake fake;
    testkit::LogCapture logs;
    fake.server.enqueue("POST", kEdits, fake_json(R"({"id":"e1"})"));
    fake.server.enqueue("POST", kEdits, fake_json(R"({"id":"e2"})"));
    fake.server.enqueue("DELETE", kEdits + "/e1",
                        fake_json(R"({"error":{"message":"unknown edit"}})", 404));
    auto edit = open_play_edit(*fake.client, "com.a.b");
    ASSERT_TRUE(edit);
    EXPECT_FALSE(delete_play_edit(std::move(*edit)));
    auto warned = logs.with_message("failed to delete Play edit; it will expire on its own");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].target, "console_google::edits");
    EXPECT_EQ(*warned[0].field("edit_id"), "e1");
    EXPECT_EQ(*warned[0].field("error"), "Google Play resource not found: unknown edit");
    EXPECT_TRUE(open_play_edit(*fake.client, "com.a.b"));
}

TEST(EditReads, DecodeListingsAndDetails) {
    PlayFake fake;
    fake.server.enqueue("POST", kEdits, fake_json(R"({"id":"e1"})"));
    fake.server.enqueue(
        "GET", kEdits + "/e1/listings",
        fake_json(
            R"({"listings":[{"language":"de-DE","title":"T","video":"v"},{"language":"en-US"}]})"));
    fake.server.enqueue("GET", kEdits + "/e1/listings", fake_json(R"({"kind":"x"})"));
    fake.server.enqueue("GET", kEdits + "/e1/listings",
                        fake_json(R"({"listings":[{"title":"no language"}]})"));
    fake.server.enqueue("GET", kEdits + "/e1/details",
                        fake_json(R"({"defaultLanguage":"de-DE","contactEmail":null})"));
    fake.server.enqueue("GET", kEdits + "/e1/details", fake_json(R"({"contactPhone":5})"));
    auto edit = open_play_edit(*fake.client, "com.a.b");
    ASSERT_TRUE(edit);
    EXPECT_EQ(list_edit_listings(*edit).value(),
              (std::vector<PlayListing>{{"de-DE", "T", {}, {}, "v"}, {"en-US", {}, {}, {}, {}}}));
    EXPECT_TRUE(list_edit_listings(*edit).value().empty());
    EXPECT_EQ(list_edit_listings(*edit).error(),
              PlayError::of(K::Unexpected, "missing field `language`"));
    EXPECT_EQ(get_edit_details(*edit).value(), (AppDetails{"de-DE", {}, {}, {}}));
    EXPECT_EQ(get_edit_details(*edit).error(),
              PlayError::of(K::Unexpected, "invalid type: integer `5`, expected a string"));
}

TEST(DiffAppDetails, OnlyPresentDifferingValuesChange) {
    const AppDetails current{"en-US", "https://a.test", std::nullopt, "1"};
    const AppDetails requested{"en-US", std::nullopt, "me@a.test", ""};
    auto diff = diff_app_details(current, requested);
    EXPECT_EQ(diff.changes, (std::vector<DetailChange>{{"contactEmail", "me@a.test", std::nullopt},
                                                       {"contactPhone", "", "1"}}));
    EXPECT_EQ(diff.patch, (AppDetails{std::nullopt, std::nullopt, "me@a.test", ""}));
    EXPECT_TRUE(
        diff_app_details(AppDetails{}, AppDetails{std::nullopt, "", std::nullopt, std::nullopt})
            .changes.empty());
}

TEST(ImageOutcomes, UncommittedSetsSayWhichStepFailed) {
    std::vector<ImageSetOutcome> outcomes{
        {"en-US", PlayImageType::phone_screenshots, std::nullopt, false, true},
        {"de-DE", PlayImageType::feature_graphic, std::string("too large"), false, false},
        {"fr-FR", PlayImageType::ten_inch_screenshots, std::nullopt, false, false},
    };
    EXPECT_TRUE(image_failure_lines(outcomes) ==
                std::vector<std::string>{"de-DE featureGraphic: too large"});
    auto marked = mark_not_committed(outcomes, "de-DE featureGraphic");
    EXPECT_EQ(image_failure_lines(marked),
              (std::vector<std::string>{"en-US phoneScreenshots: not committed: de-DE "
                                        "featureGraphic failed, so no images were changed",
                                        "de-DE featureGraphic: too large",
                                        "fr-FR tenInchScreenshots: not committed: de-DE "
                                        "featureGraphic failed, so no images were changed"}));
    EXPECT_TRUE(image_failure_lines({}).empty());
}

}  // namespace
}  // namespace vorlaquin::console_google
