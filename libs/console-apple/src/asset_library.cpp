#include "vorlaquin/console-apple/asset_library.hpp"

#include <algorithm>

#include "bounded.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"
#include "vorlaquin/console-apple/versions.hpp"

namespace vorlaquin::console_apple {

namespace {

constexpr std::string_view kAssetLogTarget = "console_apple::asset_library";

std::optional<std::string> library_string(const Json& value, const char* pointer) {
    const Json::json_pointer at(pointer);
    if (!value.is_object() || !value.contains(at) || !value.at(at).is_string()) return std::nullopt;
    return value.at(at).get<std::string>();
}

Result<Json, AscError> library_send(const AscClient& client, netkit::HttpMethod method,
                                    const std::string& path, const Json* body = nullptr) {
    const std::string url = VQ_TRY(join_api_path(client, path));
    return send_asc_request(client, method, url, body);
}

// Reuses a listed image of the reference name, or creates, uploads and commits a new one.
Result<std::string, AscError> bring_library_image(const AscClient& client, AssetLibraryRun& run,
                                                  const ScreenshotImage& image,
                                                  const PlacementSpec& spec,
                                                  const std::string& reference_name,
                                                  std::vector<std::string>& created) {
    const TransferOptions& options = run.options;
    const std::string find_path = "v1/appAssetLibraries/" + run.library_id +
                                  "/images?filter[referenceName]=" + reference_name + "&limit=20";
    const ResourcePages listed = VQ_TRY(with_transfer_retry(
        options, client.clock(), [&] { return get_all_pages(client, find_path); }));
    for (const Json& item : listed.data) {
        if (library_image_state(item).kind == LibraryImageState::Kind::Done ||
            library_string(item, "/attributes/state") == "UPLOAD_COMPLETE") {
            return path_safe_resource_id(item);
        }
    }
    const Json create = {
        {"data",
         {{"type", "appAssetLibraryImages"},
          {"attributes",
           {{"fileName", std::string(trim_unicode(image.file_name))},
            {"fileSize", image.bytes.size()},
            {"category", spec.category},
            {"referenceName", reference_name}}},
          {"relationships",
           {{"assetLibrary",
             {{"data", {{"type", "appAssetLibraries"}, {"id", run.library_id}}}}}}}}}};
    Json answer =
        VQ_TRY(library_send(client, netkit::HttpMethod::Post, "v1/appAssetLibraryImages", &create));
    const Json resource = VQ_TRY(single_resource(std::move(answer)));
    const std::string id = VQ_TRY(path_safe_resource_id(resource));
    created.push_back(id);
    VQ_TRY(perform_upload_operations(client, options, resource, image.bytes));
    const Json commit = {
        {"data",
         {{"type", "appAssetLibraryImages"}, {"id", id}, {"attributes", {{"uploaded", true}}}}}};
    VQ_TRY(with_transfer_retry(options, client.clock(), [&]() -> Result<void, AscError> {
        VQ_TRY(library_send(client, netkit::HttpMethod::Patch, "v1/appAssetLibraryImages/" + id,
                            &commit));
        return {};
    }));
    return id;
}

Result<void, AscError> wait_for_library_image(const AscClient& client,
                                              const TransferOptions& options,
                                              const std::string& id) {
    const auto waits = poll_delays(options);
    for (std::size_t next = 0;; ++next) {
        Json answer = VQ_TRY(with_transfer_retry(options, client.clock(), [&] {
            return library_send(client, netkit::HttpMethod::Get, "v1/appAssetLibraryImages/" + id);
        }));
        const Json resource = VQ_TRY(single_resource(std::move(answer)));
        const LibraryImageState state = library_image_state(resource);
        if (state.kind == LibraryImageState::Kind::Done) return {};
        if (state.kind == LibraryImageState::Kind::Failed) {
            return unexpected(AscError::invalid_input(state.message));
        }
        if (next >= waits.size()) {
            return unexpected(
                AscError::invalid_input("Apple is still processing the image after 10 minutes; try "
                                        "the upload again later"));
        }
        client.clock().sleep_for(std::chrono::ceil<std::chrono::milliseconds>(waits[next]));
        if (transfer_stopped(options)) return unexpected(AscError::invalid_input("upload stopped"));
    }
}

Result<void, AscError> remove_placement(const AscClient& client, const TransferOptions& options,
                                        const std::string& id) {
    return with_transfer_retry(options, client.clock(), [&]() -> Result<void, AscError> {
        VQ_TRY(
            library_send(client, netkit::HttpMethod::Delete, "v1/appAssetLibraryPlacements/" + id));
        return {};
    });
}

void remove_unplaced_images(const AscClient& client, const std::vector<std::string>& created) {
    for (const std::string& id : created) {
        auto removed =
            library_send(client, netkit::HttpMethod::Delete, "v1/appAssetLibraryImages/" + id);
        if (!removed) {
            log_event(LogLevel::warn, kAssetLogTarget, "failed to remove an unplaced library image",
                      {{"image_id", id}, {"error", display_asc_error(removed.error())}});
        }
    }
}

// The size of the first image when it has a PNG header, else 0×0.
PixelSize first_image_size(const AssetSetUpload& set) {
    if (set.images.empty()) return {};
    const auto header = read_png_header(set.images.front().bytes);
    return header ? header->size : PixelSize{};
}

struct SharedAssetSteps {
    std::string version_string;
    std::vector<AscVersionLocalization> localizations;
};

// Everything but the uploads of one set task: matching, lookup, the placement listing, the
// in-place test, the upload and the placements.
Result<void, AscError> run_asset_set(const AscClient& client, AssetLibraryRun& run,
                                     const SharedAssetSteps& shared, const AssetSetUpload& set,
                                     ScreenshotSetOutcome& outcome, std::size_t index) {
    const TransferOptions& options = run.options;
    const auto localization = std::find_if(
        shared.localizations.begin(), shared.localizations.end(),
        [&](const AscVersionLocalization& l) { return iequals_ascii(l.locale, outcome.locale); });
    if (transfer_stopped(options)) return unexpected(AscError::invalid_input("upload stopped"));
    if (localization == shared.localizations.end()) {
        return unexpected(AscError::invalid_input("locale " + outcome.locale +
                                                  " is not on version " + shared.version_string +
                                                  "; add it before uploading"));
    }
    const PixelSize size = first_image_size(set);
    auto spec = lookup_placement_spec(*run.catalogue, set.kind, size.width, size.height);
    if (!spec && size.width > size.height) {
        auto turned = lookup_placement_spec(*run.catalogue, set.kind, size.height, size.width);
        if (turned) spec = std::move(turned);
    }
    if (!spec) return unexpected(std::move(spec.error()));
    if (set.images.size() > spec->max_count) {
        return unexpected(AscError::invalid_input("App Store Connect takes at most " +
                                                  std::to_string(spec->max_count) + " here, got " +
                                                  std::to_string(set.images.size())));
    }
    VQ_TRY(check_resource_id(localization->id));
    const std::string listing_path = "v1/appStoreVersionLocalizations/" + localization->id +
                                     "/placements?filter[placementType]=" + spec->placement_type +
                                     "&filter[placementGroup]=" + spec->placement_group +
                                     "&sort=placementGroupPosition&include=image&limit=200";
    const ResourcePages listed = VQ_TRY(with_transfer_retry(
        options, client.clock(), [&] { return get_all_pages(client, listing_path); }));
    const std::vector<ExistingPlacement> existing =
        VQ_TRY(read_existing_placements(listed.data, listed.included));

    std::vector<std::string> names;
    names.reserve(set.images.size());
    for (const auto& image : set.images)
        names.push_back(asset_reference_name(set.kind, image.bytes));

    if (options.skip_unchanged && existing.size() == names.size()) {
        bool in_place = true;
        for (std::size_t i = 0; i < names.size() && in_place; ++i) {
            in_place = !existing[i].failed && existing[i].reference_name == names[i];
        }
        if (in_place) {
            outcome.unchanged = true;
            run.done.fetch_add(set.images.size());
            return {};
        }
    }
    std::vector<std::string> created;
    auto ids = upload_library_images(client, run, set, *spec, names, created, index);
    if (!ids) {
        remove_unplaced_images(client, created);
        return unexpected(std::move(ids.error()));
    }
    return place_library_images(client, options, localization->id, *spec, *ids, existing, outcome);
}

}  // namespace

LibraryImageState library_image_state(const Json& image) {
    static constexpr std::string_view kDone[] = {"COMPLETE",
                                                 "ACCEPTED",
                                                 "APPROVED",
                                                 "READY_FOR_REVIEW",
                                                 "IN_REVIEW",
                                                 "WAITING_FOR_REVIEW",
                                                 "PREPARE_FOR_SUBMISSION"};
    static constexpr std::string_view kFailed[] = {"FAILED", "REJECTED", "ARCHIVED"};
    const auto state = library_string(image, "/attributes/state");
    if (!state) return {};
    if (std::find(std::begin(kDone), std::end(kDone), *state) != std::end(kDone)) {
        return {LibraryImageState::Kind::Done, {}};
    }
    if (std::find(std::begin(kFailed), std::end(kFailed), *state) == std::end(kFailed)) return {};
    std::string file = library_string(image, "/attributes/fileName").value_or("");
    if (file.empty()) file = "an image";
    std::string reasons;
    const Json::json_pointer details_at("/attributes/stateDetails");
    if (image.contains(details_at) && image.at(details_at).is_array()) {
        for (const Json& item : image.at(details_at)) {
            if (!item.is_object()) continue;
            const std::string code = json_string(item, "code").value_or("");
            const std::string description = json_string(item, "description").value_or("");
            std::string reason = code;
            if (!code.empty() && !description.empty()) reason += ": ";
            reason += description;
            if (reason.empty()) continue;
            if (!reasons.empty()) reasons += "; ";
            reasons += reason;
        }
    }
    if (reasons.empty()) reasons = *state;
    return {LibraryImageState::Kind::Failed, "Apple could not take " + file + ": " + reasons};
}

void report_asset_progress(const AssetLibraryRun& run, std::size_t index, const AssetSetUpload& set,
                           ScreenshotUploadPhase phase, std::uint64_t uploaded) {
    if (!run.options.progress) return;
    ScreenshotUploadProgress event;
    event.locale = std::string(trim_unicode(set.locale));
    event.display_type = std::string(asset_kind_label(set.kind));
    event.set_index = index;
    event.set_count = run.set_count;
    event.uploaded = uploaded;
    event.set_images = set.images.size();
    event.done = run.done.load();
    event.total = run.total;
    event.phase = phase;
    report_transfer_progress(run.options, event);
}

std::string asset_reference_name(AssetKind kind, std::string_view bytes) {
    return "vorlaquin-" + std::string(asset_kind_slug(kind)) + "-" + md5_hex(bytes);
}

Result<std::vector<std::string>, AscError> upload_library_images(
    const AscClient& client, AssetLibraryRun& run, const AssetSetUpload& set,
    const PlacementSpec& spec, const std::vector<std::string>& reference_names,
    std::vector<std::string>& created, std::size_t index) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < set.images.size(); ++i) {
        if (transfer_stopped(run.options)) {
            return unexpected(AscError::invalid_input("upload stopped"));
        }
        ids.push_back(VQ_TRY(
            bring_library_image(client, run, set.images[i], spec, reference_names[i], created)));
        run.done.fetch_add(1);
        report_asset_progress(run, index, set, ScreenshotUploadPhase::ImageDone, ids.size());
    }
    report_asset_progress(run, index, set, ScreenshotUploadPhase::Processing, ids.size());
    for (const std::string& id : ids) VQ_TRY(wait_for_library_image(client, run.options, id));
    return ids;
}

Result<std::vector<ExistingPlacement>, AscError> read_existing_placements(
    const std::vector<Json>& data, const std::vector<Json>& included) {
    std::vector<ExistingPlacement> out;
    out.reserve(data.size());
    for (const Json& item : data) {
        ExistingPlacement placement;
        if (const auto image_id = library_string(item, "/relationships/image/data/id")) {
            for (const Json& inc : included) {
                if (library_string(inc, "/type") == "appAssetLibraryImages" &&
                    library_string(inc, "/id") == *image_id) {
                    placement.reference_name = library_string(inc, "/attributes/referenceName");
                    break;
                }
            }
        }
        placement.failed = library_string(item, "/attributes/state") == "FAILED";
        placement.id = VQ_TRY(path_safe_resource_id(item));
        out.push_back(std::move(placement));
    }
    return out;
}

Result<void, AscError> place_library_images(const AscClient& client, const TransferOptions& options,
                                            std::string_view localization_id,
                                            const PlacementSpec& spec,
                                            const std::vector<std::string>& image_ids,
                                            const std::vector<ExistingPlacement>& existing,
                                            ScreenshotSetOutcome& outcome) {
    const std::uint64_t wanted = image_ids.size();
    const std::uint64_t held = existing.size();
    const std::uint64_t room =
        wanted + held > spec.max_count ? std::min(held, wanted + held - spec.max_count) : 0;
    for (std::uint64_t i = 0; i < room; ++i) {
        VQ_TRY(remove_placement(client, options, existing[i].id));
        ++outcome.removed;
    }
    const Json localization_ref = {
        {"data", {{"type", "appStoreVersionLocalizations"}, {"id", std::string(localization_id)}}}};
    std::vector<std::string> placed;
    for (const std::string& image_id : image_ids) {
        const Json create = {
            {"data",
             {{"type", "appAssetLibraryPlacements"},
              {"attributes",
               {{"placementType", spec.placement_type}, {"placementGroup", spec.placement_group}}},
              {"relationships",
               {{"image", {{"data", {{"type", "appAssetLibraryImages"}, {"id", image_id}}}}},
                {"appStoreVersionLocalization", localization_ref}}}}}};
        auto created = [&]() -> Result<std::string, AscError> {
            Json answer = VQ_TRY(library_send(client, netkit::HttpMethod::Post,
                                              "v1/appAssetLibraryPlacements", &create));
            const Json resource = VQ_TRY(single_resource(std::move(answer)));
            return path_safe_resource_id(resource);
        }();
        if (!created) {
            const std::string suffix =
                room > 0
                    ? " (" + std::to_string(room) + " old one(s) were already removed to make room)"
                    : "";
            return unexpected(AscError::invalid_input(
                std::to_string(placed.size()) + " of " + std::to_string(wanted) + " placed" +
                suffix + ", then: " + display_asc_error(created.error()) +
                "; finish it in App Store Connect"));
        }
        placed.push_back(std::move(*created));
    }
    outcome.uploaded = wanted;
    std::uint64_t not_removed = 0;
    for (std::uint64_t i = room; i < held; ++i) {
        auto removed = remove_placement(client, options, existing[i].id);
        if (removed) {
            ++outcome.removed;
            continue;
        }
        ++not_removed;
        log_event(
            LogLevel::warn, kAssetLogTarget, "old placement not removed",
            {{"placement_id", existing[i].id}, {"error", display_asc_error(removed.error())}});
    }
    if (wanted > 1) {
        Json ordered = Json::array();
        for (const auto& id : placed) {
            ordered.push_back({{"type", "appAssetLibraryPlacements"}, {"id", id}});
        }
        const Json order = {{"data",
                             {{"type", "appAssetLibraryPlacementOrderingRequests"},
                              {"attributes", {{"placementGroup", spec.placement_group}}},
                              {"relationships",
                               {{"orderedPlacements", {{"data", std::move(ordered)}}},
                                {"appStoreVersionLocalization", localization_ref}}}}}};
        auto sent = with_transfer_retry(options, client.clock(), [&]() -> Result<void, AscError> {
            VQ_TRY(library_send(client, netkit::HttpMethod::Post,
                                "v1/appAssetLibraryPlacementOrderingRequests", &order));
            return {};
        });
        if (!sent) {
            return unexpected(AscError::invalid_input(
                "the new images are in place, but their order could not be set (" +
                display_asc_error(sent.error()) + "); check the order in App Store Connect"));
        }
    }
    if (not_removed > 0) {
        return unexpected(AscError::invalid_input(
            "the new images are in place, but " + std::to_string(not_removed) +
            " old one(s) could not be removed; remove them in App Store Connect"));
    }
    return {};
}

Result<std::vector<ScreenshotSetOutcome>, AscError> upload_asset_library_sets(
    TransferOptions options, const AscClient& client, std::string_view app_id,
    const std::vector<AssetSetUpload>& sets) {
    VQ_TRY(check_asset_sets(sets));
    if (sets.empty()) return std::vector<ScreenshotSetOutcome>{};
    serialize_transfer_callbacks(options);

    const auto versions = VQ_TRY(list_app_store_versions(client, app_id, AscPlatform::Ios));
    const auto version = editable_version(versions);
    if (!version) {
        return unexpected(AscError::invalid_input(
            "no editable App Store version; create the next version first"));
    }
    SharedAssetSteps shared;
    shared.version_string = version->version_string;
    shared.localizations = VQ_TRY(list_version_localizations(client, version->id));

    VQ_TRY(check_resource_id(app_id));
    const std::string app(app_id);
    Json library = VQ_TRY(with_transfer_retry(options, client.clock(), [&] {
        return library_send(client, netkit::HttpMethod::Get, "v1/apps/" + app + "/assetLibrary");
    }));
    const Json library_resource = VQ_TRY(single_resource(std::move(library)));

    AssetLibraryRun run;
    run.library_id = VQ_TRY(path_safe_resource_id(library_resource));
    const Json reference = VQ_TRY(with_transfer_retry(options, client.clock(), [&] {
        return library_send(client, netkit::HttpMethod::Get, "v1/appAssetLibraryRefData");
    }));
    const Json::json_pointer catalogue_at("/data/0/attributes");
    if (!reference.is_object() || !reference.contains(catalogue_at)) {
        return unexpected(AscError::unexpected_response("asset library reference data is empty"));
    }
    run.catalogue = std::make_shared<const Json>(reference.at(catalogue_at));
    run.options = std::move(options);
    run.set_count = sets.size();
    for (const auto& set : sets) run.total += set.images.size();

    auto one_set = [&](std::size_t i) {
        const AssetSetUpload& set = sets[i];
        ScreenshotSetOutcome outcome;
        outcome.locale = std::string(trim_unicode(set.locale));
        outcome.display_type = std::string(asset_kind_label(set.kind));
        auto result = run_asset_set(client, run, shared, set, outcome, i);
        if (!result) outcome.error = display_asc_error(result.error());
        report_asset_progress(run, i, set, ScreenshotUploadPhase::SetDone, outcome.uploaded);
        return outcome;
    };
    return run_bounded_in_order(sets.size(), std::max<std::size_t>(run.options.concurrency, 1),
                                one_set);
}

}  // namespace vorlaquin::console_apple
