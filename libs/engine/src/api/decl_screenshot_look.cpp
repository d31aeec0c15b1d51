// Declarations of screenshot devices, frames and the look of a design.
#include "api/tables.hpp"
#include "vorlaquin/engine/wire/screenshot_targets.hpp"
#include "vorlaquin/engine/wire/screenshot_theme.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kDeviceFrameValues[] = {
    "iphone", "iphone_notch",  "iphone_duo",     "ipad", "mac",
    "watch",  "android_phone", "android_tablet", "none"};
constexpr Field kSafeAreaFields[] = {
    {"x", plain("number")},
    {"y", plain("number")},
    {"width", plain("number")},
    {"height", plain("number")},
};
constexpr Field kDeviceSpecFields[] = {
    {"device", plain("ScreenshotDevice")},
    {"label", plain("string")},
    {"width", plain("number")},
    {"height", plain("number")},
    {"maxSlides", plain("number")},
    {"required", plain("boolean"),
     "The store needs this set before review (the iPhone 6.9″ and 6.3″ with\n"
     "any iPhone set, the Play phone); the checks flag it when missing."},
    {"rotates", plain("boolean"),
     "The store also takes this device's screenshots in landscape (width and\n"
     "height swapped); `ScreenshotDesign.landscape` turns it."},
    {"frame", plain("DeviceFrame")},
    {"safeArea", nullable("SafeArea"),
     "Artwork outside this box may be cropped (iOS 27 header / search result)."},
    {"uploads", plain("boolean"),
     "`screenshots.upload` sends this set; otherwise it is exported only.\n"
     "Every current device uploads: the iPhone Duo and the iOS 27 header and\n"
     "search result images go through App Store Connect's App Asset Library."},
};
constexpr Field kScreenshotThemeFields[] = {
    {"background", plain("string"), "`#rrggbb`."},
    optional_field("backgroundEnd", plain("string"),
                   "Second gradient color, or none for a flat background."),
    {"backgroundAngle", plain("number"),
     "Gradient direction in degrees (CSS convention: 180 = top to bottom)."},
    {"textColor", plain("string")},
    {"accent", plain("string"), "Color of `*highlighted*` words."},
    {"font", plain("string"), "One of the bundled font families (`FONTS`)."},
    {"caps", plain("boolean"), "Upper-case headings (scripts without case are left as written)."},
    {"position", plain("HeadingPosition")},
    {"frame", plain("FrameStyle")},
    {"layout", plain("LayoutPreset")},
    {"textSize", plain("number"), "Heading size, percent of the default (60–150)."},
};
constexpr Field kSlideStyleFields[] = {
    optional_field("background", plain("string")),
    optional_field("backgroundEnd", plain("string"),
                   "With `background`: second gradient color (none = solid)."),
    optional_field("backgroundAngle", plain("number")),
    optional_field("textColor", plain("string")),
    optional_field("textSize", plain("number")),
    optional_field("layout", plain("LayoutPreset")),
    optional_field("accent", plain("string"),
                   "Color of the highlighted *words* on this slide (none = the theme's accent)."),
    optional_field("backgroundImage", plain("string"),
                   "Image id of a picture that fills the background (under the dim)."),
    optional_field("backgroundDim", plain("number"),
                   "Darkening over a background picture, percent (0-80; none = 35)."),
};
constexpr Field kDeviceLayerFields[] = {
    {"x", plain("number"), "Offset in percent of the screenshot width (-50–50)."},
    {"y", plain("number"), "Offset in percent of the screenshot height (-50–50)."},
    {"scale", plain("number"), "Percent of the preset size (50–200)."},
    {"rotation", plain("number"), "Degrees, clockwise (-45–45), added to the preset's tilt."},
    optional_field("backRotation", plain("number"),
                   "Degrees (-45-45) added to the tilt of the devices behind the first one\n"
                   "(two- and three-device layouts)."),
};

constexpr Declaration kScreenshotLookDeclarations[] = {
    string_union("ScreenshotDevice", kScreenshotDeviceNames),
    string_union("DeviceFrame", kDeviceFrameValues),
    object("SafeArea", kSafeAreaFields),
    object("DeviceSpec", kDeviceSpecFields),
    string_union("HeadingPosition", kHeadingPositionNames),
    string_union("FrameStyle", kFrameStyleNames),
    string_union("LayoutPreset", kLayoutPresetNames),
    object("ScreenshotTheme", kScreenshotThemeFields),
    object("SlideStyle", kSlideStyleFields),
    object("DeviceLayer", kDeviceLayerFields),
};

}  // namespace

std::span<const Declaration> screenshot_look_declarations() {
    return kScreenshotLookDeclarations;
}

}  // namespace vorlaquin::engine::api
