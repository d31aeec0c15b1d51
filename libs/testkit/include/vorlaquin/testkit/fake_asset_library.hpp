// A scripted App Store Connect for asset-library uploads: app A1 with the editable iOS version
// V1 ("2.1") and its localization LOC1 (en-US), the asset library LIB, a reference-data
// catalogue whose only iPhone Duo group "duo-iphone" takes 1398×2034 images (ten at most), no
// placed images and no library images yet. New images are created as IMG1, IMG2 ... (bytes to
// /up/IMGn), are processed at once, and are placed as PL1, PL2 ...
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::testkit {

inline nlohmann::json fake_duo_catalogue() {
    return nlohmann::json::parse(R"({
      "features": [{"featureId": "APP_STORE_VERSIONS", "placementPolicies": [
        {"placementType": "APP_SCREENSHOT",
         "groupLimits": [{"groupIds": ["duo-iphone"], "maxCount": 10}]}]}],
      "placementTypes": [{"placementTypeId": "APP_SCREENSHOT",
        "specMappings": [{"placementGroupId": "duo-iphone", "specs": ["duo"]}],
        "acceptsAssetCategories": ["APP_SCREENSHOTS_AND_PREVIEWS"]}],
      "imageSpecs": [{"specId": "duo", "dimensions":
        {"minWidth": 1398, "maxWidth": 1398, "minHeight": 2034, "maxHeight": 2034}}],
      "placementProfileGroups": [{"placementProfileGroupId": "duo-iphone",
        "displayClassId": "IPHONE_DUO", "platform": "IPHONE_APP_STORE"}]
    })");
}

// Scripts `server` for an upload of up to `images` new images.
inline void script_fake_asset_library(FakeHttpServer& server, int images) {
    using nlohmann::json;
    auto answer = [&](const std::string& method, const std::string& path, const json& body,
                      unsigned status = 200) {
        server.set_default(method, path, fake_json(body.dump(), status));
    };
    answer("GET", "/v1/apps/A1/appStoreVersions",
           {{"data", json::array({{{"type", "appStoreVersions"},
                                   {"id", "V1"},
                                   {"attributes",
                                    {{"versionString", "2.1"},
                                     {"appVersionState", "PREPARE_FOR_SUBMISSION"},
                                     {"platform", "IOS"}}}}})}});
    answer("GET", "/v1/appStoreVersions/V1/appStoreVersionLocalizations",
           {{"data", json::array({{{"type", "appStoreVersionLocalizations"},
                                   {"id", "LOC1"},
                                   {"attributes", {{"locale", "en-US"}}}}})}});
    answer("GET", "/v1/apps/A1/assetLibrary",
           {{"data", {{"type", "appAssetLibraries"}, {"id", "LIB"}}}});
    answer("GET", "/v1/appAssetLibraryRefData",
           {{"data", json::array({{{"type", "appAssetLibraryRefData"},
                                   {"id", "R"},
                                   {"attributes", fake_duo_catalogue()}}})}});
    answer("GET", "/v1/appStoreVersionLocalizations/LOC1/placements",
           {{"data", json::array()}, {"included", json::array()}});
    answer("GET", "/v1/appAssetLibraries/LIB/images", {{"data", json::array()}});
    answer("POST", "/v1/appAssetLibraryPlacementOrderingRequests", json::object(), 201);
    for (int i = 1; i <= images; ++i) {
        const std::string id = "IMG" + std::to_string(i);
        server.enqueue("POST", "/v1/appAssetLibraryImages",
                       fake_json(json{{"data",
                                       {{"type", "appAssetLibraryImages"},
                                        {"id", id},
                                        {"attributes",
                                         {{"uploadOperations",
                                           json::array({{{"method", "PUT"},
                                                         {"url", server.base_url() + "/up/" + id},
                                                         {"offset", 0},
                                                         {"length", 4}}})}}}}}}
                                     .dump(),
                                 201));
        server.set_default("PUT", "/up/" + id, fake_text(200, ""));
        answer("PATCH", "/v1/appAssetLibraryImages/" + id, json::object());
        answer("GET", "/v1/appAssetLibraryImages/" + id,
               {{"data",
                 {{"type", "appAssetLibraryImages"},
                  {"id", id},
                  {"attributes", {{"state", "COMPLETE"}}}}}});
        server.set_default("DELETE", "/v1/appAssetLibraryImages/" + id, fake_text(204, ""));
        server.enqueue(
            "POST", "/v1/appAssetLibraryPlacements",
            fake_json(
                json{{"data",
                      {{"type", "appAssetLibraryPlacements"}, {"id", "PL" + std::to_string(i)}}}}
                    .dump(),
                201));
    }
}

}  // namespace vorlaquin::testkit
