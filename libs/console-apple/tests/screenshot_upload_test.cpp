#include <mutex>

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "upload_fixture.hpp"
#include "vorlaquin/console-apple/screenshot_upload.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;
using testing::png_image;

json shot_resource(const std::string& id, const std::string& checksum,
                   const std::string& state = "COMPLETE") {
    return {{"type", "appScreenshots"},
            {"id", id},
            {"attributes",
             {{"fileName", id + ".png"},
              {"sourceFileChecksum", checksum},
              {"assetDeliveryState", {{"state", state}}}}}};
}

std::vector<ScreenshotImage> shot_images(std::size_t count, const std::string& tag) {
    std::vector<ScreenshotImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        images.push_back(
            png_image(tag + std::to_string(i) + ".png", 1284, 2778, tag + std::to_string(i)));
    }
    return images;
}

struct ScreenshotUploadTest : FakeAsc {
    TransferOptions options = testing::short_transfer_options();
    std::mutex events_mutex;
    std::vector<ScreenshotUploadProgress> events;

    ScreenshotUploadTest() {
        options.progress = [this](const ScreenshotUploadProgress& event) {
            std::lock_guard lock(events_mutex);
            events.push_back(event);
        };
    }
    void sets_of(const std::string& localization, json sets) {
        answer("GET", "/v1/appStoreVersionLocalizations/" + localization + "/appScreenshotSets",
               json{{"data", std::move(sets)}}.dump());
    }
    void one_set(const std::string& localization, const std::string& set_id) {
        sets_of(localization,
                json::array({{{"type", "appScreenshotSets"},
                              {"id", set_id},
                              {"attributes", {{"screenshotDisplayType", "APP_IPHONE_65"}}}}}));
        server.set_default("PATCH",
                           "/v1/appScreenshotSets/" + set_id + "/relationships/appScreenshots",
                           testkit::fake_text(204, ""));
    }
    // The first listing of the set, then what every later listing gives.
    void listings(const std::string& set_id, json first, json later) {
        const std::string path = "/v1/appScreenshotSets/" + set_id + "/appScreenshots";
        answer("GET", path, json{{"data", std::move(first)}}.dump());
        server.set_default("GET", path,
                           testkit::fake_json(json{{"data", std::move(later)}}.dump()));
    }
    // The next reservation gives `id`; its bytes go to /up/{id} with `status`.
    void reservable(const std::string& id, unsigned upload_status = 200) {
        const json reserved = {
            {"data",
             {{"type", "appScreenshots"},
              {"id", id},
              {"attributes",
               {{"uploadOperations", json::array({{{"method", "PUT"},
                                                   {"url", server.base_url() + "/up/" + id},
                                                   {"offset", 0},
                                                   {"length", 3}}})}}}}}};
        answer("POST", "/v1/appScreenshots", reserved.dump(), 201);
        server.set_default("PUT", "/up/" + id, testkit::fake_text(upload_status, ""));
        server.set_default("PATCH", "/v1/appScreenshots/" + id, testkit::fake_json("{}"));
        deletable(id);
    }
    void deletable(const std::string& id) {
        server.set_default("DELETE", "/v1/appScreenshots/" + id, testkit::fake_text(204, ""));
    }
    std::vector<ScreenshotSetOutcome> upload(const std::vector<ScreenshotSetUpload>& sets,
                                             std::vector<LocalizationRef> refs = {{"en-US", "L1"}},
                                             std::string_view label = "version 2.1") {
        return upload_screenshot_sets(options, *client, refs, label, sets,
                                      ScreenshotSetOwner::AppStoreVersionLocalization);
    }
    // The position of the first recorded request with this method and path, or -1.
    long position(const std::string& method, const std::string& path) const {
        const auto sent = server.requests();
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].method == method && sent[i].path() == path) return static_cast<long>(i);
        }
        return -1;
    }
};

TEST_F(ScreenshotUploadTest, AnUnchangedSetCostsTwoListings) {
    const auto images = shot_images(3, "same");
    one_set("L1", "S1");
    json current = json::array();
    for (std::size_t i = 0; i < images.size(); ++i) {
        current.push_back(shot_resource("C" + std::to_string(i), md5_hex(images[i].bytes)));
    }
    listings("S1", current, current);
    const auto outcomes = upload({{"en-US", "APP_IPHONE_65", images}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0],
              (ScreenshotSetOutcome{"en-US", "APP_IPHONE_65", std::nullopt, 0, 0, true}));
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[1].method, "GET");
    EXPECT_EQ(sent[1].query(),
              "limit=200&fields[appScreenshots]=fileName,fileSize,sourceFileChecksum,"
              "assetDeliveryState");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, ScreenshotUploadPhase::SetDone);
    EXPECT_EQ(events[0].done, 3u);
}

TEST_F(ScreenshotUploadTest, ThreeNewIntoEightOthersMakesRoomForOneFirst) {
    const auto images = shot_images(3, "new");
    one_set("L1", "S1");
    json old = json::array();
    for (int i = 1; i <= 8; ++i) {
        old.push_back(shot_resource("O" + std::to_string(i), "old" + std::to_string(i)));
        deletable("O" + std::to_string(i));
    }
    json processed = json::array();
    for (int i = 1; i <= 3; ++i) {
        reservable("N" + std::to_string(i));
        processed.push_back(shot_resource("N" + std::to_string(i), "x"));
    }
    listings("S1", old, processed);
    const auto outcomes = upload({{" en-us ", "APP_IPHONE_65", images}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0],
              (ScreenshotSetOutcome{"en-us", "APP_IPHONE_65", std::nullopt, 8, 3, false}));

    const long first_delete = position("DELETE", "/v1/appScreenshots/O1");
    const long first_reservation = position("POST", "/v1/appScreenshots");
    const long last_commit = position("PATCH", "/v1/appScreenshots/N3");
    EXPECT_LT(first_delete, first_reservation);
    for (int i = 2; i <= 8; ++i) {
        EXPECT_GT(position("DELETE", "/v1/appScreenshots/O" + std::to_string(i)), last_commit);
    }
    const auto reserve = json::parse(server.requests_to("/v1/appScreenshots")[0].body);
    EXPECT_EQ(reserve["data"]["attributes"]["fileName"], "new0.png");
    EXPECT_EQ(reserve["data"]["attributes"]["fileSize"], images[0].bytes.size());
    const auto commit = json::parse(server.requests_to("/v1/appScreenshots/N1")[0].body);
    EXPECT_EQ(commit["data"]["attributes"]["sourceFileChecksum"], md5_hex(images[0].bytes));
    EXPECT_EQ(commit["data"]["attributes"]["uploaded"], true);
    const auto order = json::parse(
        server.requests_to("/v1/appScreenshotSets/S1/relationships/appScreenshots")[0].body);
    EXPECT_EQ(order["data"], json::parse(R"([{"type":"appScreenshots","id":"N1"},
        {"type":"appScreenshots","id":"N2"},{"type":"appScreenshots","id":"N3"}])"));

    std::vector<ScreenshotUploadPhase> phases;
    for (const auto& event : events) phases.push_back(event.phase);
    using P = ScreenshotUploadPhase;
    EXPECT_EQ(phases, (std::vector<P>{P::ImageDone, P::ImageDone, P::ImageDone, P::Processing,
                                      P::SetDone}));
    EXPECT_EQ(events.back().done, 3u);
    EXPECT_EQ(events.back().locale, "en-us");
}

TEST_F(ScreenshotUploadTest, AFailedUploadRemovesTheNewOnesAndSaysWhatWasAlreadyRemoved) {
    const auto images = shot_images(5, "five");
    one_set("L1", "S1");
    json old = json::array();
    for (int i = 1; i <= 8; ++i) {
        old.push_back(shot_resource("O" + std::to_string(i), "old" + std::to_string(i)));
        deletable("O" + std::to_string(i));
    }
    listings("S1", old, old);
    reservable("N1");
    reservable("N2");
    reservable("N3", 403);
    testkit::LogCapture logs;
    const auto outcomes = upload({{"en-US", "APP_IPHONE_65", images}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error,
              "App Store Connect API error 403: asset upload operation failed (3 old one(s) were "
              "already removed to make room)");
    EXPECT_EQ(outcomes[0].uploaded, 0u);
    EXPECT_EQ(outcomes[0].removed, 3u);
    for (const char* id : {"N1", "N2", "N3", "O1", "O2", "O3"}) {
        EXPECT_EQ(server.requests_to(std::string("/v1/appScreenshots/") + id).back().method,
                  "DELETE")
            << id;
    }
    EXPECT_TRUE(server.requests_to("/v1/appScreenshots/O4").empty());
    EXPECT_EQ(server.requests_to("/v1/appScreenshots").size(), 3u);  // no fourth reservation
    EXPECT_TRUE(logs.with_message("failed to remove partial screenshot").empty());
}

TEST_F(ScreenshotUploadTest, AppleFailingToProcessGivesItsReasonsAndRemovesTheNewOnes) {
    one_set("L1", "S1");
    reservable("N1");
    json failed = shot_resource("N1", "x", "FAILED");
    failed["attributes"]["fileName"] = "shot.png";
    failed["attributes"]["assetDeliveryState"]["errors"] =
        json::array({{{"code", "E1"}, {"description", "d1"}},
                     {{"code", "E2"}, {"description", "d2"}},
                     {{"code", ""}},
                     "noise"});
    listings("S1", json::array(), json::array({failed}));
    const auto outcomes = upload({{"en-US", "APP_IPHONE_65", {png_image("shot.png", 1284, 2778)}}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, "invalid input: Apple could not process shot.png: E1: d1; E2: d2");
    EXPECT_EQ(server.requests_to("/v1/appScreenshots/N1").back().method, "DELETE");
    EXPECT_EQ(clock->sleeps().size(), 1u);
}

TEST_F(ScreenshotUploadTest, AppleNeverFinishingRunsOutTheSchedule) {
    one_set("L1", "S1");
    reservable("N1");
    listings("S1", json::array(), json::array({shot_resource("N1", "x", "UPLOAD_COMPLETE")}));
    const auto outcomes = upload({{"en-US", "APP_IPHONE_65", {png_image("a.png", 1284, 2778)}}});
    EXPECT_EQ(outcomes[0].error,
              "invalid input: Apple is still processing the screenshots after 10 minutes; try "
              "the upload again later");
    EXPECT_EQ(clock->sleeps().size(), 3u);
    EXPECT_EQ(server.requests_to("/v1/appScreenshots/N1").back().method, "DELETE");
}

TEST_F(ScreenshotUploadTest, AMissingSetIsCreatedForTheOwnerKind) {
    answer("GET", "/v1/appCustomProductPageLocalizations/P1/appScreenshotSets", R"({"data":[]})");
    answer("POST", "/v1/appScreenshotSets", R"({"data":{"type":"appScreenshotSets","id":"S9"}})",
           201);
    const auto images = shot_images(1, "c");
    reservable("N1");
    listings("S9", json::array(), json::array({shot_resource("N1", "x")}));
    server.set_default("PATCH", "/v1/appScreenshotSets/S9/relationships/appScreenshots",
                       testkit::fake_text(204, ""));
    const auto outcomes = upload_screenshot_sets(
        options, *client, {{"de-DE", "P1"}}, "the product page",
        {{"de-DE", "APP_IPHONE_65", images}}, ScreenshotSetOwner::CustomProductPageLocalization);
    EXPECT_EQ(outcomes[0].error, std::nullopt);
    EXPECT_EQ(
        server.requests_to("/v1/appCustomProductPageLocalizations/P1/appScreenshotSets").size(),
        1u);
    const auto created = json::parse(server.requests_to("/v1/appScreenshotSets")[0].body);
    EXPECT_EQ(created["data"]["relationships"]["appCustomProductPageLocalization"]["data"],
              json::parse(R"({"type":"appCustomProductPageLocalizations","id":"P1"})"));
    EXPECT_EQ(created["data"]["attributes"]["screenshotDisplayType"], "APP_IPHONE_65");
}

TEST_F(ScreenshotUploadTest, SixSetsNeverRunOverFourAtOnceAndComeBackInOrder) {
    std::vector<ScreenshotSetUpload> sets;
    std::vector<LocalizationRef> refs;
    for (int i = 1; i <= 6; ++i) {
        const std::string loc = "L" + std::to_string(i);
        server.hold("GET", "/v1/appStoreVersionLocalizations/" + loc + "/appScreenshotSets");
        refs.push_back({"l" + std::to_string(i), loc});
        sets.push_back({"l" + std::to_string(i), "APP_IPHONE_65", shot_images(1, loc)});
    }
    std::vector<ScreenshotSetOutcome> outcomes;
    std::thread batch([&] { outcomes = upload(sets, refs); });
    EXPECT_TRUE(server.wait_for_requests(4, std::chrono::seconds{10}));
    EXPECT_FALSE(server.wait_for_requests(5, std::chrono::milliseconds{300}));
    server.release("GET", "/v1/appStoreVersionLocalizations/L3/appScreenshotSets");
    EXPECT_TRUE(server.wait_for_requests(5, std::chrono::seconds{10}));
    for (int i = 1; i <= 6; ++i) {
        server.release(
            "GET", "/v1/appStoreVersionLocalizations/L" + std::to_string(i) + "/appScreenshotSets");
    }
    batch.join();
    ASSERT_EQ(outcomes.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(outcomes[i].locale, "l" + std::to_string(i + 1));
        EXPECT_TRUE(outcomes[i].error);  // nothing scripted behind the set listing
    }
}

TEST_F(ScreenshotUploadTest, UnknownLocalesAndAStopFailTheirSetsWithoutRequests) {
    const auto images = shot_images(1, "u");
    const auto outcomes = upload({{"fr-FR", "APP_IPHONE_65", images}});
    EXPECT_EQ(outcomes[0].error,
              "invalid input: locale fr-FR is not on version 2.1; add it before uploading "
              "screenshots");
    options.stop = [] { return true; };
    events.clear();
    const auto stopped =
        upload({{"en-US", "APP_IPHONE_65", images}, {"en-US", "APP_IPHONE_67", images}});
    for (const auto& outcome : stopped) EXPECT_EQ(outcome.error, "invalid input: upload stopped");
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_TRUE(upload({}).empty());
}

TEST(ScreenshotReuse, KeepsCompleteMatchesOnceEachInListOrder) {
    const auto images = shot_images(3, "r");
    std::vector<ScreenshotImage> twice = {images[0], images[0]};
    const std::vector<json> current = {
        shot_resource("A", md5_hex(images[0].bytes)),
        shot_resource("B", md5_hex(images[1].bytes), "UPLOAD_COMPLETE"),
        shot_resource("C", "other"),
    };
    auto plan = plan_screenshot_reuse(current, images);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->entries,
              (std::vector<std::optional<std::string>>{"A", std::nullopt, std::nullopt}));
    EXPECT_EQ(plan->kept, std::vector<std::string>{"A"});
    EXPECT_EQ(plan->leftovers, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(plan_screenshot_reuse(current, twice)->entries,
              (std::vector<std::optional<std::string>>{"A", std::nullopt}));
    EXPECT_FALSE(screenshots_already_current(current, images));
    EXPECT_TRUE(screenshots_already_current({current[0]}, {images[0]}));
    EXPECT_EQ(display_asc_error(
                  plan_screenshot_reuse({json{{"attributes", json::object()}}}, images).error()),
              "unexpected App Store Connect response: resource without id");
}

TEST(ScreenshotDelivery, ReadsApplesProcessingState) {
    json failed = shot_resource("A", "x", "FAILED");
    EXPECT_EQ(screenshot_delivery_state(failed).message,
              "Apple could not process A.png: no reason given");
    failed["attributes"].erase("fileName");
    failed["attributes"]["assetDeliveryState"]["errors"] =
        json::array({{{"description", "too big"}}});
    EXPECT_EQ(screenshot_delivery_state(failed).message,
              "Apple could not process a screenshot: too big");
    EXPECT_EQ(screenshot_delivery_state(shot_resource("A", "x", "COMPLETE")).kind,
              DeliveryState::Kind::Complete);
    EXPECT_EQ(screenshot_delivery_state(json{{"id", "A"}}).kind, DeliveryState::Kind::Pending);
}

}  // namespace
}  // namespace vorlaquin::console_apple
