// Screenshot sets written to App Store Connect: `replace_screenshot_set` makes one set of one
// localization hold exactly the given images in order (unchanged screenshots kept, others
// deleted, the set created when missing), and `upload_screenshot_sets` runs it for a batch of
// sets against the localizations of an App Store version or of a custom product page.
//
// Blocking. A batch runs at most `concurrency` sets at once on threads of its own; the sets share
// the run's atomic `done` counter, and the caller's progress callable and stop check are called
// under one lock. A batch never fails as a whole: each set's outcome carries its error.
// Log target: console_apple::screenshot_upload.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/asset_transfer.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/console-apple/screenshots.hpp"

namespace vorlaquin::console_apple {

enum class ScreenshotSetOwner : std::uint8_t {
    AppStoreVersionLocalization,
    CustomProductPageLocalization,
};

// What one batch shares. `done` counts the images kept or uploaded in the whole batch.
struct ScreenshotUploadRun {
    TransferOptions options;
    std::size_t set_count = 0;
    std::atomic<std::uint64_t> done{0};
    std::uint64_t total = 0;
    ScreenshotSetOwner owner = ScreenshotSetOwner::AppStoreVersionLocalization;
};

struct ScreenshotSetOutcome {
    std::string locale;
    std::string display_type;
    std::optional<std::string> error;  // the error's display text
    std::uint64_t removed = 0;         // old items deleted
    std::uint64_t uploaded = 0;        // new items in place, once they all are
    bool unchanged = false;            // the set already held the images; nothing was sent
    friend bool operator==(const ScreenshotSetOutcome&, const ScreenshotSetOutcome&) = default;
};

struct ScreenshotReusePlan {
    std::vector<std::optional<std::string>> entries;  // per image: the kept screenshot, or upload
    std::vector<std::string> kept;                    // in image order
    std::vector<std::string> leftovers;               // in list order
    friend bool operator==(const ScreenshotReusePlan&, const ScreenshotReusePlan&) = default;
};

struct DeliveryState {
    enum class Kind { Complete, Pending, Failed };
    Kind kind = Kind::Pending;
    std::string message;  // Failed: "Apple could not process {file}: {reasons}"
    friend bool operator==(const DeliveryState&, const DeliveryState&) = default;
};

struct LocalizationRef {
    std::string locale;
    std::string id;
};

// Keeps each current COMPLETE screenshot whose checksum is an image's MD5 (first match, each used
// once); the rest are leftovers. Error: a current screenshot without a usable id.
Result<ScreenshotReusePlan, AscError> plan_screenshot_reuse(
    const std::vector<nlohmann::json>& current, const std::vector<ScreenshotImage>& images);

// As many current screenshots as images, pair by pair COMPLETE with the image's checksum.
bool screenshots_already_current(const std::vector<nlohmann::json>& current,
                                 const std::vector<ScreenshotImage>& images);

DeliveryState screenshot_delivery_state(const nlohmann::json& screenshot);

// Sends the event for the set at `index` with the run's counter as it is now.
void report_screenshot_progress(const ScreenshotUploadRun& run, std::size_t index,
                                const ScreenshotSetUpload& set, ScreenshotUploadPhase phase,
                                std::uint64_t uploaded);

// Makes the set of `localization_id` for the set's display type hold the set's images. Updates
// the outcome's `removed`, `uploaded` and `unchanged`. When old screenshots were deleted to make
// room and the set then fails, the error's display text ends " ({n} old one(s) were already
// removed to make room)".
Result<void, AscError> replace_screenshot_set(const AscClient& client, ScreenshotUploadRun& run,
                                              std::string_view localization_id,
                                              const ScreenshotSetUpload& set,
                                              ScreenshotSetOutcome& outcome, std::size_t index);

// One outcome per set, in input order. `owner_label` names the owner in the message of a locale
// it lacks ("version 2.1", "the product page").
std::vector<ScreenshotSetOutcome> upload_screenshot_sets(
    TransferOptions options, const AscClient& client,
    const std::vector<LocalizationRef>& localizations, std::string_view owner_label,
    const std::vector<ScreenshotSetUpload>& sets, ScreenshotSetOwner owner);

}  // namespace vorlaquin::console_apple
