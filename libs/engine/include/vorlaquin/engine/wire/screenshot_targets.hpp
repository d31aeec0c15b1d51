// What the screenshot commands name: devices (the one table of screenshot device ids), image
// slots, and the payloads of `screenshots.image.import` and `screenshots.render`.
//
// Device and slot values read from their wire name, or from a one-member object whose key is the
// name and whose value is null or {}; never from their number. Names are compared byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/engine/wire/record.hpp"

namespace vorlaquin::engine {

enum class ScreenshotDevice : std::uint8_t {
    iphone,  // iPhone 6.9", the main App Store device
    iphone_65,
    iphone_63,
    iphone_duo,
    ipad,      // iPad 13"
    ipad_129,  // iPad Pro 12.9" (2nd generation)
    ipad_11,
    mac,
    watch,
    header,
    search_result,
    phone,  // the main Google Play device
    tablet,
    feature,
};
inline constexpr std::string_view kScreenshotDeviceNames[] = {
    "iphone", "iphone_65", "iphone_63", "iphone_duo",    "ipad",  "ipad_129", "ipad_11",
    "mac",    "watch",     "header",    "search_result", "phone", "tablet",   "feature"};
constexpr std::span<const std::string_view> wire_names(ScreenshotDevice) {
    return kScreenshotDeviceNames;
}

// The device whose wire value equals `text` exactly; otherwise the unknown-variant error listing
// the 14 values. Stored designs and commands match devices with this one routine.
wire::Decoded<ScreenshotDevice> parse_screenshot_device(std::string_view text);

// Which image of a slide an imported picture fills.
enum class ImageSlot : std::uint8_t { screen, second, third, background, box };
inline constexpr std::string_view kImageSlotNames[] = {"screen", "second", "third", "background",
                                                       "box"};
constexpr std::span<const std::string_view> wire_names(ImageSlot) {
    return kImageSlotNames;
}

// Payload of `screenshots.image.import`.
struct ScreenshotsImageImport {
    std::string project_id;
    std::string path;
    std::string slide_id;
    ScreenshotDevice device = ScreenshotDevice::iphone;
    std::optional<std::string> locale;  // none: the main locale
    std::optional<ImageSlot> slot;      // none: ImageSlot::screen
    std::optional<std::string> box_id;
    friend bool operator==(const ScreenshotsImageImport&, const ScreenshotsImageImport&) = default;
};

// Payload of `screenshots.render`.
struct ScreenshotsRender {
    std::string project_id;
    friend bool operator==(const ScreenshotsRender&, const ScreenshotsRender&) = default;
};

// Command payloads: the members or elements after the envelope's tag (see wire::read_fields).
const wire::RecordSpec& screenshots_image_import_spec();
const wire::RecordSpec& screenshots_render_spec();

wire::Value write(const ScreenshotsImageImport& payload);
wire::Value write(const ScreenshotsRender& payload);

}  // namespace vorlaquin::engine
