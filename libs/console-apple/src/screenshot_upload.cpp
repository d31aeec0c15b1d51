#include "vorlaquin/console-apple/screenshot_upload.hpp"

#include <algorithm>

#include "bounded.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

namespace {

constexpr std::string_view kScreenshotLogTarget = "console_apple::screenshot_upload";
constexpr std::string_view kScreenshotListQuery =
    "limit=200&fields[appScreenshots]=fileName,fileSize,sourceFileChecksum,assetDeliveryState";

struct OwnerNames {
    std::string_view path_segment;
    std::string_view relationship;
    std::string_view related_type;
};

OwnerNames owner_names(ScreenshotSetOwner owner) {
    if (owner == ScreenshotSetOwner::CustomProductPageLocalization) {
        return {"appCustomProductPageLocalizations", "appCustomProductPageLocalization",
                "appCustomProductPageLocalizations"};
    }
    return {"appStoreVersionLocalizations", "appStoreVersionLocalization",
            "appStoreVersionLocalizations"};
}

std::optional<std::string> string_pointer(const Json& value, const char* pointer) {
    const Json::json_pointer at(pointer);
    if (!value.is_object() || !value.contains(at) || !value.at(at).is_string()) return std::nullopt;
    return value.at(at).get<std::string>();
}

// The checksum of a current screenshot that may be kept: COMPLETE with a string checksum.
std::optional<std::string> kept_checksum(const Json& screenshot) {
    if (screenshot_delivery_state(screenshot).kind != DeliveryState::Kind::Complete) {
        return std::nullopt;
    }
    return string_pointer(screenshot, "/attributes/sourceFileChecksum");
}

Result<Json, AscError> send_to(const AscClient& client, netkit::HttpMethod method,
                               const std::string& path, const Json* body = nullptr) {
    const std::string url = VQ_TRY(join_api_path(client, path));
    return send_asc_request(client, method, url, body);
}

Result<std::vector<Json>, AscError> list_items(const AscClient& client, const std::string& path) {
    ResourcePages pages = VQ_TRY(get_all_pages(client, path));
    return std::move(pages.data);
}

Result<std::string, AscError> find_or_create_set(const AscClient& client,
                                                 const ScreenshotUploadRun& run,
                                                 std::string_view localization_id,
                                                 const ScreenshotSetUpload& set) {
    VQ_TRY(check_resource_id(localization_id));
    const OwnerNames names = owner_names(run.owner);
    const std::vector<Json> sets = VQ_TRY(
        list_items(client, "v1/" + std::string(names.path_segment) + "/" +
                               std::string(localization_id) + "/appScreenshotSets?limit=200"));
    for (const Json& existing : sets) {
        if (string_pointer(existing, "/attributes/screenshotDisplayType") == set.display_type) {
            return path_safe_resource_id(existing);
        }
    }
    const Json body = {{"data",
                        {{"type", "appScreenshotSets"},
                         {"attributes", {{"screenshotDisplayType", set.display_type}}},
                         {"relationships",
                          {{std::string(names.relationship),
                            {{"data",
                              {{"type", std::string(names.related_type)},
                               {"id", std::string(localization_id)}}}}}}}}}};
    Json created = VQ_TRY(send_to(client, netkit::HttpMethod::Post, "v1/appScreenshotSets", &body));
    const Json resource = VQ_TRY(single_resource(std::move(created)));
    return path_safe_resource_id(resource);
}

Result<void, AscError> delete_screenshot(const AscClient& client, const std::string& id) {
    VQ_TRY(send_to(client, netkit::HttpMethod::Delete, "v1/appScreenshots/" + id));
    return {};
}

Result<void, AscError> delete_with_retry(const AscClient& client, const TransferOptions& options,
                                         const std::string& id) {
    return with_transfer_retry(options, client.clock(),
                               [&] { return delete_screenshot(client, id); });
}

// Reserves, uploads and commits one image; the new id is appended to `new_ids` as soon as it
// exists.
Result<void, AscError> upload_one_screenshot(const AscClient& client,
                                             const TransferOptions& options,
                                             const std::string& set_id,
                                             const ScreenshotImage& image,
                                             std::vector<std::string>& new_ids) {
    const Json reserve = {
        {"data",
         {{"type", "appScreenshots"},
          {"attributes",
           {{"fileName", std::string(trim_unicode(image.file_name))},
            {"fileSize", image.bytes.size()}}},
          {"relationships",
           {{"appScreenshotSet", {{"data", {{"type", "appScreenshotSets"}, {"id", set_id}}}}}}}}}};
    Json reserved =
        VQ_TRY(send_to(client, netkit::HttpMethod::Post, "v1/appScreenshots", &reserve));
    const Json resource = VQ_TRY(single_resource(std::move(reserved)));
    const std::string id = VQ_TRY(path_safe_resource_id(resource));
    new_ids.push_back(id);
    VQ_TRY(perform_upload_operations(client, options, resource, image.bytes));
    const Json commit = {
        {"data",
         {{"type", "appScreenshots"},
          {"id", id},
          {"attributes", {{"uploaded", true}, {"sourceFileChecksum", md5_hex(image.bytes)}}}}}};
    return with_transfer_retry(options, client.clock(), [&]() -> Result<void, AscError> {
        VQ_TRY(send_to(client, netkit::HttpMethod::Patch, "v1/appScreenshots/" + id, &commit));
        return {};
    });
}

// Waits until Apple has processed every new screenshot, one of them failed, or the schedule ends.
Result<void, AscError> wait_for_processing(const AscClient& client, const TransferOptions& options,
                                           const std::string& list_path,
                                           const std::vector<std::string>& new_ids) {
    for (const auto wait : poll_delays(options)) {
        client.clock().sleep_for(std::chrono::ceil<std::chrono::milliseconds>(wait));
        if (transfer_stopped(options)) return unexpected(AscError::invalid_input("upload stopped"));
        const std::vector<Json> current = VQ_TRY(with_transfer_retry(
            options, client.clock(), [&] { return list_items(client, list_path); }));
        std::vector<std::string> complete;
        for (const Json& screenshot : current) {
            const auto id = string_pointer(screenshot, "/id");
            if (!id || std::find(new_ids.begin(), new_ids.end(), *id) == new_ids.end()) continue;
            const DeliveryState state = screenshot_delivery_state(screenshot);
            if (state.kind == DeliveryState::Kind::Failed) {
                return unexpected(AscError::invalid_input(state.message));
            }
            if (state.kind == DeliveryState::Kind::Complete) complete.push_back(*id);
        }
        const bool all_complete = std::all_of(new_ids.begin(), new_ids.end(), [&](const auto& id) {
            return std::find(complete.begin(), complete.end(), id) != complete.end();
        });
        if (all_complete) return {};
    }
    return unexpected(AscError::invalid_input(
        "Apple is still processing the screenshots after 10 minutes; try the upload again later"));
}

void remove_partial_screenshots(const AscClient& client, const std::vector<std::string>& new_ids) {
    for (const std::string& id : new_ids) {
        auto removed = delete_screenshot(client, id);
        if (!removed) {
            log_event(LogLevel::warn, kScreenshotLogTarget, "failed to remove partial screenshot",
                      {{"screenshot_id", id}, {"error", display_asc_error(removed.error())}});
        }
    }
}

std::string room_note(std::uint64_t removed) {
    return " (" + std::to_string(removed) + " old one(s) were already removed to make room)";
}

}  // namespace

DeliveryState screenshot_delivery_state(const Json& screenshot) {
    const auto state = string_pointer(screenshot, "/attributes/assetDeliveryState/state");
    if (state == "COMPLETE") return {DeliveryState::Kind::Complete, {}};
    if (state != "FAILED") return {DeliveryState::Kind::Pending, {}};
    const std::string file =
        string_pointer(screenshot, "/attributes/fileName").value_or("a screenshot");
    std::string reasons;
    const Json::json_pointer errors_at("/attributes/assetDeliveryState/errors");
    if (screenshot.contains(errors_at) && screenshot.at(errors_at).is_array()) {
        for (const Json& item : screenshot.at(errors_at)) {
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
    if (reasons.empty()) reasons = "no reason given";
    return {DeliveryState::Kind::Failed, "Apple could not process " + file + ": " + reasons};
}

Result<ScreenshotReusePlan, AscError> plan_screenshot_reuse(
    const std::vector<Json>& current, const std::vector<ScreenshotImage>& images) {
    struct Pooled {
        std::string id;
        std::optional<std::string> checksum;
        bool taken = false;
    };
    std::vector<Pooled> pool;
    pool.reserve(current.size());
    for (const Json& screenshot : current) {
        pool.push_back({VQ_TRY(path_safe_resource_id(screenshot)), kept_checksum(screenshot)});
    }
    ScreenshotReusePlan plan;
    plan.entries.reserve(images.size());
    for (const ScreenshotImage& image : images) {
        const std::string digest = md5_hex(image.bytes);
        auto match = std::find_if(pool.begin(), pool.end(), [&](const Pooled& p) {
            return !p.taken && p.checksum == digest;
        });
        if (match == pool.end()) {
            plan.entries.emplace_back(std::nullopt);
            continue;
        }
        match->taken = true;
        plan.entries.emplace_back(match->id);
        plan.kept.push_back(match->id);
    }
    for (const Pooled& p : pool) {
        if (!p.taken) plan.leftovers.push_back(p.id);
    }
    return plan;
}

bool screenshots_already_current(const std::vector<Json>& current,
                                 const std::vector<ScreenshotImage>& images) {
    if (current.size() != images.size()) return false;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (kept_checksum(current[i]) != md5_hex(images[i].bytes)) return false;
    }
    return true;
}

void report_screenshot_progress(const ScreenshotUploadRun& run, std::size_t index,
                                const ScreenshotSetUpload& set, ScreenshotUploadPhase phase,
                                std::uint64_t uploaded) {
    if (!run.options.progress) return;
    ScreenshotUploadProgress event;
    event.locale = std::string(trim_unicode(set.locale));
    event.display_type = set.display_type;
    event.set_index = index;
    event.set_count = run.set_count;
    event.uploaded = uploaded;
    event.set_images = set.images.size();
    event.done = run.done.load();
    event.total = run.total;
    event.phase = phase;
    report_transfer_progress(run.options, event);
}

Result<void, AscError> replace_screenshot_set(const AscClient& client, ScreenshotUploadRun& run,
                                              std::string_view localization_id,
                                              const ScreenshotSetUpload& set,
                                              ScreenshotSetOutcome& outcome, std::size_t index) {
    const TransferOptions& options = run.options;
    const std::string set_id = VQ_TRY(with_transfer_retry(options, client.clock(), [&] {
        return find_or_create_set(client, run, localization_id, set);
    }));
    const std::string list_path =
        "v1/appScreenshotSets/" + set_id + "/appScreenshots?" + std::string(kScreenshotListQuery);
    const std::vector<Json> current = VQ_TRY(with_transfer_retry(
        options, client.clock(), [&] { return list_items(client, list_path); }));

    if (options.skip_unchanged && screenshots_already_current(current, set.images)) {
        outcome.unchanged = true;
        run.done.fetch_add(set.images.size());
        return {};
    }
    const ScreenshotReusePlan plan = VQ_TRY(plan_screenshot_reuse(current, set.images));

    // Make room, so the set never holds more than ten screenshots while new ones arrive.
    const std::size_t wanted = set.images.size();
    const std::size_t leftovers = plan.leftovers.size();
    const std::size_t room = wanted + leftovers > kMaxScreenshotsPerSet
                                 ? std::min(leftovers, wanted + leftovers - kMaxScreenshotsPerSet)
                                 : 0;
    std::uint64_t removed_for_room = 0;
    for (std::size_t i = 0; i < room; ++i) {
        VQ_TRY(delete_with_retry(client, options, plan.leftovers[i]));
        ++outcome.removed;
        ++removed_for_room;
    }

    std::vector<std::string> new_ids;
    auto upload_and_wait = [&]() -> Result<void, AscError> {
        for (std::size_t i = 0; i < set.images.size(); ++i) {
            if (transfer_stopped(options)) {
                return unexpected(AscError::invalid_input("upload stopped"));
            }
            if (!plan.entries[i]) {
                VQ_TRY(upload_one_screenshot(client, options, set_id, set.images[i], new_ids));
            }
            run.done.fetch_add(1);
            report_screenshot_progress(run, index, set, ScreenshotUploadPhase::ImageDone,
                                       new_ids.size());
        }
        if (new_ids.empty()) return {};
        report_screenshot_progress(run, index, set, ScreenshotUploadPhase::Processing,
                                   new_ids.size());
        return wait_for_processing(client, options, list_path, new_ids);
    };
    if (auto done = upload_and_wait(); !done) {
        remove_partial_screenshots(client, new_ids);
        AscError error = std::move(done.error());
        if (removed_for_room > 0) error.note += room_note(removed_for_room);
        return unexpected(std::move(error));
    }

    outcome.uploaded = new_ids.size();
    std::uint64_t not_removed = 0;
    for (std::size_t i = room; i < leftovers; ++i) {
        auto removed = delete_with_retry(client, options, plan.leftovers[i]);
        if (removed) {
            ++outcome.removed;
            continue;
        }
        ++not_removed;
        log_event(
            LogLevel::warn, kScreenshotLogTarget, "old screenshot not removed",
            {{"screenshot_id", plan.leftovers[i]}, {"error", display_asc_error(removed.error())}});
    }
    Json order = Json::array();
    std::size_t next_new = 0;
    for (const auto& entry : plan.entries) {
        order.push_back({{"type", "appScreenshots"}, {"id", entry ? *entry : new_ids[next_new++]}});
    }
    const Json order_body = {{"data", std::move(order)}};
    auto ordered = with_transfer_retry(options, client.clock(), [&]() -> Result<void, AscError> {
        VQ_TRY(send_to(client, netkit::HttpMethod::Patch,
                       "v1/appScreenshotSets/" + set_id + "/relationships/appScreenshots",
                       &order_body));
        return {};
    });
    if (!ordered) {
        return unexpected(AscError::invalid_input(
            "the new screenshots are in place, but their order could not be set (" +
            display_asc_error(ordered.error()) + "); check the order in App Store Connect"));
    }
    if (not_removed > 0) {
        return unexpected(AscError::invalid_input(
            "the new screenshots are in place, but " + std::to_string(not_removed) +
            " old one(s) could not be removed; remove them in App Store Connect"));
    }
    return {};
}

std::vector<ScreenshotSetOutcome> upload_screenshot_sets(
    TransferOptions options, const AscClient& client,
    const std::vector<LocalizationRef>& localizations, std::string_view owner_label,
    const std::vector<ScreenshotSetUpload>& sets, ScreenshotSetOwner owner) {
    serialize_transfer_callbacks(options);
    ScreenshotUploadRun run;
    run.options = std::move(options);
    run.set_count = sets.size();
    run.owner = owner;
    for (const auto& set : sets) run.total += set.images.size();

    auto one_set = [&](std::size_t i) {
        const ScreenshotSetUpload& set = sets[i];
        ScreenshotSetOutcome outcome;
        outcome.locale = std::string(trim_unicode(set.locale));
        outcome.display_type = set.display_type;
        const auto match = std::find_if(
            localizations.begin(), localizations.end(),
            [&](const LocalizationRef& l) { return iequals_ascii(l.locale, outcome.locale); });
        Result<void, AscError> result;
        if (transfer_stopped(run.options)) {
            result = unexpected(AscError::invalid_input("upload stopped"));
        } else if (match == localizations.end()) {
            result = unexpected(AscError::invalid_input("locale " + outcome.locale + " is not on " +
                                                        std::string(owner_label) +
                                                        "; add it before uploading screenshots"));
        } else {
            result = replace_screenshot_set(client, run, match->id, set, outcome, i);
        }
        if (!result) outcome.error = display_asc_error(result.error());
        report_screenshot_progress(run, i, set, ScreenshotUploadPhase::SetDone, outcome.uploaded);
        return outcome;
    };
    return run_bounded_in_order(sets.size(), std::max<std::size_t>(run.options.concurrency, 1),
                                one_set);
}

}  // namespace vorlaquin::console_apple
