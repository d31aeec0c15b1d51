#include <mutex>

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "upload_fixture.hpp"
#include "vorlaquin/console-apple/asset_library.hpp"
#include "vorlaquin/testkit/fake_asset_library.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;
using testing::png_image;

// Two iPhone Duo groups taking 1398×2034 (one for any platform, one for the iPhone App Store), a
// header group, and a policy only for those two placement types.
json library_catalogue() {
    return json::parse(R"({
      "features": [{"featureId": "IN_APP_EVENTS"},
        {"featureId": "APP_STORE_VERSIONS", "placementPolicies": [
          {"placementType": "APP_SCREENSHOT", "groupLimits": [
            {"groupIds": ["duo-z"], "maxCount": 10}, {"groupIds": ["duo-a"], "maxCount": 4}]},
          {"placementType": "PRODUCT_PAGE_HEADER_ASSET", "groupLimits": [
            {"groupIds": ["hdr"], "maxCount": -1}]}]}],
      "placementTypes": [
        {"placementTypeId": "APP_SCREENSHOT", "specMappings": [
          {"placementGroupId": "duo-a", "specs": ["duo"]},
          {"placementGroupId": "duo-z", "specs": ["duo"]},
          {"placementGroupId": "duo b", "specs": ["duo"]},
          {"placementGroupId": "duo-x", "specs": ["duo"]},
          {"placementGroupId": "", "specs": ["duo"]}]},
        {"placementTypeId": "PRODUCT_PAGE_HEADER_ASSET", "specMappings": [
          {"placementGroupId": "hdr", "specs": ["header"]}],
          "acceptsAssetCategories": ["APP_SCREENSHOTS_AND_PREVIEWS", "OTHER"]}],
      "imageSpecs": [
        {"specId": "duo", "dimensions": {"minWidth": 1398, "maxWidth": 1398,
                                         "minHeight": 2034, "maxHeight": 2034}},
        {"specId": "header", "dimensions": {"minWidth": 3840, "maxWidth": 3840,
                                            "minHeight": 1646, "maxHeight": 1646}}],
      "placementProfileGroups": [
        {"placementProfileGroupId": "duo-a", "displayClassId": "IPHONE_DUO", "platform": "ANY"},
        {"placementProfileGroupId": "duo-z", "displayClassId": "IPHONE_DUO",
         "platform": "IPHONE_APP_STORE"},
        {"placementProfileGroupId": "duo-x", "displayClassId": "IPAD", "platform": "IPHONE_APP_STORE"}]
    })");
}

std::string lookup_text(const json& catalogue, AssetKind kind, std::uint32_t w, std::uint32_t h) {
    auto spec = lookup_placement_spec(catalogue, kind, w, h);
    if (!spec) return display_asc_error(spec.error());
    return spec->placement_group + " " + spec->category + " " + spec->placement_type + " " +
           std::to_string(spec->max_count);
}

TEST(AssetPlacementLookup, ChoosesTheGroupCategoryAndLimitFromTheCatalogue) {
    const json catalogue = library_catalogue();
    const std::string refused = "invalid input: App Store Connect does not take the ";
    EXPECT_EQ(lookup_text(catalogue, AssetKind::IphoneDuo, 1398, 2034),
              "duo-z APP_SCREENSHOTS_AND_PREVIEWS APP_SCREENSHOT 10");
    EXPECT_EQ(lookup_text(catalogue, AssetKind::Header, 3840, 1646),
              "hdr APP_SCREENSHOTS_AND_PREVIEWS PRODUCT_PAGE_HEADER_ASSET 1");
    EXPECT_EQ(lookup_text(catalogue, AssetKind::IphoneDuo, 1397, 2034),
              refused +
                  "iPhone Duo screenshots on app versions through its API (no placement "
                  "group takes 1397×2034); add it in App Store Connect");
    EXPECT_EQ(lookup_text(catalogue, AssetKind::SearchResult, 1920, 1280),
              refused +
                  "search result image on app versions through its API (no placement "
                  "policy for versions); add it in App Store Connect");
    EXPECT_EQ(lookup_text(json::array(), AssetKind::Header, 3840, 1646),
              refused +
                  "product page header on app versions through its API (no App Store "
                  "version feature in the catalog); add it in App Store Connect");

    json no_type = catalogue;
    no_type["placementTypes"].erase(1);
    EXPECT_EQ(lookup_text(no_type, AssetKind::Header, 3840, 1646),
              refused +
                  "product page header on app versions through its API (placement type "
                  "not in the catalog); add it in App Store Connect");

    json any_only = catalogue;  // without the iPhone App Store group, ANY wins over "IPAD" rows
    any_only["placementProfileGroups"][1]["platform"] = "MAC";
    EXPECT_EQ(lookup_text(any_only, AssetKind::IphoneDuo, 1398, 2034),
              "duo-a APP_SCREENSHOTS_AND_PREVIEWS APP_SCREENSHOT 4");

    json categories = catalogue;
    categories["placementTypes"][1]["acceptsAssetCategories"] = {"OTHER", "CREATIVE_ASSETS"};
    EXPECT_EQ(lookup_text(categories, AssetKind::Header, 3840, 1646),
              "hdr CREATIVE_ASSETS PRODUCT_PAGE_HEADER_ASSET 1");
    categories["placementTypes"][1].erase("acceptsAssetCategories");
    EXPECT_EQ(lookup_text(categories, AssetKind::Header, 3840, 1646),
              "hdr CREATIVE_ASSETS PRODUCT_PAGE_HEADER_ASSET 1");
}

TEST(AssetLibraryImageState, ReadsDoneFailedAndPending) {
    auto state_of = [](json attributes) {
        return library_image_state(json{{"id", "I"}, {"attributes", std::move(attributes)}});
    };
    EXPECT_EQ(state_of({{"state", "APPROVED"}}).kind, LibraryImageState::Kind::Done);
    EXPECT_EQ(state_of({{"state", "AWAITING_UPLOAD"}}).kind, LibraryImageState::Kind::Pending);
    EXPECT_EQ(
        state_of({{"state", "FAILED"},
                  {"fileName", "a.png"},
                  {"stateDetails", json::array({{{"code", "ABC"}, {"description", "Too big"}}})}})
            .message,
        "Apple could not take a.png: ABC: Too big");
    EXPECT_EQ(state_of({{"state", "REJECTED"}}).message, "Apple could not take an image: REJECTED");
}

struct AssetPlacementTest : FakeAsc {
    TransferOptions options = testing::short_transfer_options();
    PlacementSpec spec{"grp", "CREATIVE_ASSETS", "APP_SCREENSHOT", 3};
    ScreenshotSetOutcome outcome;

    void placeable(const std::string& id, unsigned status = 201) {
        answer("POST", "/v1/appAssetLibraryPlacements",
               status < 300
                   ? json{{"data", {{"type", "appAssetLibraryPlacements"}, {"id", id}}}}.dump()
                   : R"({"errors":[{"detail":"group is full"}]})",
               status);
    }
    void removable(const std::string& id, unsigned status = 204) {
        server.set_default("DELETE", "/v1/appAssetLibraryPlacements/" + id,
                           testkit::fake_text(status, ""));
    }
    std::string place(const std::vector<std::string>& ids,
                      const std::vector<ExistingPlacement>& existing) {
        auto placed = place_library_images(*client, options, "LOC1", spec, ids, existing, outcome);
        return placed ? "ok" : display_asc_error(placed.error());
    }
};

TEST_F(AssetPlacementTest, AFullGroupIsEmptiedFirstAndAFailureSaysSo) {
    const std::vector<ExistingPlacement> existing = {
        {"E1", "a", false}, {"E2", "b", false}, {"E3", "c", false}};
    for (const auto& e : existing) removable(e.id);
    placeable("P1");
    placeable("P2", 409);
    EXPECT_EQ(place({"I1", "I2", "I3"}, existing),
              "invalid input: 1 of 3 placed (3 old one(s) were already removed to make room), "
              "then: App Store Connect API error 409: group is full; finish it in App Store "
              "Connect");
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 5u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent[i].method, "DELETE");
    EXPECT_EQ(outcome.removed, 3u);
    EXPECT_EQ(outcome.uploaded, 0u);
    const auto created = json::parse(sent[3].body);
    EXPECT_EQ(created["data"]["attributes"],
              json::parse(R"({"placementType":"APP_SCREENSHOT","placementGroup":"grp"})"));
    EXPECT_EQ(created["data"]["relationships"]["appStoreVersionLocalization"]["data"]["id"],
              "LOC1");
}

TEST_F(AssetPlacementTest, OldPlacementsGoAfterTheNewOnesWhenThereIsRoom) {
    spec.max_count = 10;
    removable("E1");
    removable("E2", 404);
    for (const char* id : {"P1", "P2", "P3"}) placeable(id);
    answer("POST", "/v1/appAssetLibraryPlacementOrderingRequests", "{}", 201);
    testkit::LogCapture logs;
    EXPECT_EQ(place({"I1", "I2", "I3"}, {{"E1", "a", false}, {"E2", "b", false}}),
              "invalid input: the new images are in place, but 1 old one(s) could not be "
              "removed; remove them in App Store Connect");
    EXPECT_EQ(outcome.uploaded, 3u);
    EXPECT_EQ(outcome.removed, 1u);
    EXPECT_EQ(logs.with_message("old placement not removed").size(), 1u);
    const auto order =
        json::parse(server.requests_to("/v1/appAssetLibraryPlacementOrderingRequests").at(0).body);
    EXPECT_EQ(order["data"]["relationships"]["orderedPlacements"]["data"].size(), 3u);
    EXPECT_EQ(order["data"]["relationships"]["orderedPlacements"]["data"][2]["id"], "P3");
    const auto sent = server.requests();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sent.at(i).method, "POST");  // nothing removed first
    EXPECT_EQ(sent.at(3).target, "/v1/appAssetLibraryPlacements/E1");
}

TEST(AssetExistingPlacements, ReadTheImagesReferenceNames) {
    const std::vector<json> data = {
        json::parse(R"({"id":"E1","relationships":{"image":{"data":{"id":"I1"}}}})"),
        json::parse(
            R"({"id":"E2","attributes":{"state":"FAILED"},"relationships":{"image":{"data":{"id":"I2"}}}})"),
    };
    const std::vector<json> included = {
        json::parse(
            R"({"type":"appAssetLibraryImages","id":"I1","attributes":{"referenceName":"n1"}})"),
        json::parse(R"({"type":"appAssetLibraryImages","id":"I2","attributes":{}})"),
    };
    auto read = read_existing_placements(data, included);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read,
              (std::vector<ExistingPlacement>{{"E1", "n1", false}, {"E2", std::nullopt, true}}));
}

struct AssetLibraryUploadTest : FakeAsc {
    TransferOptions options = testing::short_transfer_options();
    std::mutex events_mutex;
    std::vector<ScreenshotUploadProgress> events;
    AssetLibraryUploadTest() {
        options.progress = [this](const ScreenshotUploadProgress& event) {
            std::lock_guard lock(events_mutex);
            events.push_back(event);
        };
    }
    std::vector<ScreenshotImage> duo_images(int count) {
        std::vector<ScreenshotImage> images;
        for (int i = 0; i < count; ++i) {
            images.push_back(
                png_image("duo" + std::to_string(i) + ".png", 1398, 2034, "d" + std::to_string(i)));
        }
        return images;
    }
};

TEST_F(AssetLibraryUploadTest, CreatesUploadsWaitsAndPlacesTheImages) {
    testkit::script_fake_asset_library(server, 2);
    const auto images = duo_images(2);
    auto outcomes = upload_asset_library_sets(options, *client, "A1",
                                              {{" en-us ", images, AssetKind::IphoneDuo}});
    ASSERT_TRUE(outcomes);
    ASSERT_EQ(outcomes->size(), 1u);
    EXPECT_EQ(outcomes->at(0),
              (ScreenshotSetOutcome{"en-us", "iPhone Duo screenshots", std::nullopt, 0, 2, false}));
    const auto create = json::parse(server.requests_to("/v1/appAssetLibraryImages").at(0).body);
    EXPECT_EQ(create["data"]["attributes"]["referenceName"],
              "vorlaquin-iphone-duo-" + md5_hex(images[0].bytes));
    EXPECT_EQ(create["data"]["attributes"]["category"], "APP_SCREENSHOTS_AND_PREVIEWS");
    EXPECT_EQ(create["data"]["relationships"]["assetLibrary"]["data"]["id"], "LIB");
    using P = ScreenshotUploadPhase;
    std::vector<P> phases;
    for (const auto& e : events) phases.push_back(e.phase);
    EXPECT_EQ(phases, (std::vector<P>{P::ImageDone, P::ImageDone, P::Processing, P::SetDone}));
    EXPECT_EQ(events[2].display_type, "iPhone Duo screenshots");
    EXPECT_EQ(server.requests_to("/v1/appAssetLibraryPlacementOrderingRequests").size(), 1u);
}

TEST_F(AssetLibraryUploadTest, AFailedImageUploadRemovesTheImagesItCreated) {
    testkit::script_fake_asset_library(server, 4);
    server.set_default("PUT", "/up/IMG3", testkit::fake_text(400, "bad"));
    auto outcomes = upload_asset_library_sets(options, *client, "A1",
                                              {{"en-US", duo_images(4), AssetKind::IphoneDuo}});
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->at(0).error,
              "App Store Connect API error 400: asset upload operation failed");
    EXPECT_EQ(outcomes->at(0).uploaded, 0u);
    for (const char* id : {"IMG1", "IMG2", "IMG3"}) {
        EXPECT_EQ(server.requests_to(std::string("/v1/appAssetLibraryImages/") + id).back().method,
                  "DELETE");
    }
    EXPECT_TRUE(server.requests_to("/v1/appAssetLibraryPlacements").empty());
}

TEST_F(AssetLibraryUploadTest, SharedStepsAndSetsFailWithTheirOwnMessages) {
    testkit::script_fake_asset_library(server, 1);
    EXPECT_TRUE(upload_asset_library_sets(options, *client, "A1", {})->empty());
    EXPECT_EQ(server.request_count(), 0u);
    auto outcomes = upload_asset_library_sets(options, *client, "A1",
                                              {{"fr-FR", duo_images(1), AssetKind::IphoneDuo}});
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->at(0).error,
              "invalid input: locale fr-FR is not on version 2.1; add it before uploading");
    server.set_default("GET", "/v1/appAssetLibraryRefData", testkit::fake_json(R"({"data":[]})"));
    EXPECT_EQ(display_asc_error(
                  upload_asset_library_sets(options, *client, "A1",
                                            {{"en-US", duo_images(1), AssetKind::IphoneDuo}})
                      .error()),
              "unexpected App Store Connect response: asset library reference data is empty");
    server.set_default("GET", "/v1/apps/A1/appStoreVersions", testkit::fake_json(R"({"data":[]})"));
    EXPECT_EQ(display_asc_error(
                  upload_asset_library_sets(options, *client, "A1",
                                            {{"en-US", duo_images(1), AssetKind::IphoneDuo}})
                      .error()),
              "invalid input: no editable App Store version; create the next version first");
}

TEST_F(AssetLibraryUploadTest, ASetAlreadyInPlaceCostsOneListing) {
    testkit::script_fake_asset_library(server, 0);
    const auto images = duo_images(2);
    json data = json::array();
    json included = json::array();
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        data.push_back(
            {{"id", "E" + n}, {"relationships", {{"image", {{"data", {{"id", "I" + n}}}}}}}});
        included.push_back(
            {{"type", "appAssetLibraryImages"},
             {"id", "I" + n},
             {"attributes",
              {{"referenceName", asset_reference_name(AssetKind::IphoneDuo, images[i].bytes)}}}});
    }
    server.set_default("GET", "/v1/appStoreVersionLocalizations/LOC1/placements",
                       testkit::fake_json(json{{"data", data}, {"included", included}}.dump()));
    auto outcomes = upload_asset_library_sets(options, *client, "A1",
                                              {{"en-US", images, AssetKind::IphoneDuo}});
    ASSERT_TRUE(outcomes);
    EXPECT_TRUE(outcomes->at(0).unchanged);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].done, 2u);
    EXPECT_TRUE(server.requests_to("/v1/appAssetLibraries/LIB/images").empty());
}

}  // namespace
}  // namespace vorlaquin::console_apple
