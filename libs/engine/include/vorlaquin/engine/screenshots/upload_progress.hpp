// The screenshot upload job's side of its transfers: the progress callables it hands to the App
// Store Connect uploads and to the Google Play image upload, and the grouping of its rendered
// images for Google Play.
//
// The callables report through set_job_progress and drop its result: a failed report, a stopped
// job's included, never interrupts a transfer (transfers learn of a stop through their stop
// check). Each may be called any number of times; the transfers call them under their own lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/wire/screenshot_targets.hpp"

namespace vorlaquin::console_apple {
struct ScreenshotUploadProgress;
}

namespace vorlaquin::engine {

// For each event: done = base + the event's done; the message is "Apple is processing {locale}
// {display type or asset kind}" while Apple processes a set, else "{done} of {job_total} images
// sent"; done and job_total are reported saturated at the largest 32-bit number.
std::function<void(const console_apple::ScreenshotUploadProgress&)> asset_upload_progress_to_job(
    const JobContext& ctx, std::uint64_t base, std::uint64_t job_total);

// Reports "{done} of {total} images" for the Google Play image upload.
std::function<void(std::uint64_t done, std::uint64_t total)> image_count_progress_to_job(
    const JobContext& ctx);

// One rendered image of the job: its two texts and the PNG bytes.
struct RenderedScreenshot {
    std::string name;
    std::string caption;
    std::string png;
};

using RenderedScreenshots =
    std::map<std::pair<std::string, ScreenshotDevice>, std::vector<RenderedScreenshot>>;

struct PlayImageGroup {
    std::string language;
    std::vector<std::string> images;  // PNG bytes, in order
    std::string image_type;           // "phoneScreenshots", "tenInchScreenshots", "featureGraphic"
    friend bool operator==(const PlayImageGroup&, const PlayImageGroup&) = default;
};

// The Google Play devices' groups in key order; images of other devices are dropped.
std::vector<PlayImageGroup> play_image_groups(RenderedScreenshots rendered);

}  // namespace vorlaquin::engine
