#include "vorlaquin/engine/screenshots/upload_progress.hpp"

#include <algorithm>
#include <limits>

#include "vorlaquin/console-apple/asset_transfer.hpp"

namespace vorlaquin::engine {

namespace {

std::uint32_t saturated_count(std::uint64_t value) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::function<void(const console_apple::ScreenshotUploadProgress&)> asset_upload_progress_to_job(
    const JobContext& ctx, std::uint64_t base, std::uint64_t job_total) {
    return [ctx, base, job_total](const console_apple::ScreenshotUploadProgress& event) {
        const std::uint64_t done = base + event.done;
        std::string message;
        if (event.phase == console_apple::ScreenshotUploadPhase::Processing) {
            message = "Apple is processing " + event.locale + " " + event.display_type;
        } else {
            message = std::to_string(done) + " of " + std::to_string(job_total) + " images sent";
        }
        // A failed report never interrupts the transfer.
        (void)set_job_progress(ctx, saturated_count(done), saturated_count(job_total),
                               std::move(message));
    };
}

std::function<void(std::uint64_t, std::uint64_t)> image_count_progress_to_job(
    const JobContext& ctx) {
    return [ctx](std::uint64_t done, std::uint64_t total) {
        (void)set_job_progress(ctx, saturated_count(done), saturated_count(total),
                               std::to_string(done) + " of " + std::to_string(total) + " images");
    };
}

std::vector<PlayImageGroup> play_image_groups(RenderedScreenshots rendered) {
    std::vector<PlayImageGroup> groups;
    for (auto& [key, images] : rendered) {
        const auto& [language, device] = key;
        std::string type;
        switch (device) {
            case ScreenshotDevice::phone:
                type = "phoneScreenshots";
                break;
            case ScreenshotDevice::tablet:
                type = "tenInchScreenshots";
                break;
            case ScreenshotDevice::feature:
                type = "featureGraphic";
                break;
            default:
                continue;
        }
        PlayImageGroup group{language, {}, std::move(type)};
        group.images.reserve(images.size());
        for (auto& image : images) group.images.push_back(std::move(image.png));
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace vorlaquin::engine
