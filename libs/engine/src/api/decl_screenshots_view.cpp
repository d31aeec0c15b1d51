// Declarations of the screenshots view, its checks, templates, imports, exports and render
// requests.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kCheckLevelValues[] = {"error", "warning"};
constexpr Field kScreenshotCheckFields[] = {
    {"level", plain("CheckLevel")},
    {"message", plain("string")},
    {"slideId", nullable("string")},
    {"locale", nullable("string")},
};
constexpr Field kImageSizeFields[] = {
    {"width", plain("number")},
    {"height", plain("number")},
};
constexpr Field kReviewQuoteFields[] = {
    {"text", plain("string")},
    {"author", plain("string"), "Who said it (\"Maya, iPhone user\"); may be empty."},
    {"stars", plain("number"), "1-5."},
};
constexpr Field kCropRectFields[] = {
    {"x", plain("number")},
    {"y", plain("number")},
    {"width", plain("number")},
    {"height", plain("number")},
};
constexpr std::string_view kTemplateGroupValues[] = {"single_device", "multiple_devices",
                                                     "text_and_proof", "picture"};
constexpr std::string_view kTemplateOrientationValues[] = {"portrait", "landscape"};
constexpr std::string_view kTemplateSlotValues[] = {
    "screen",     "picture", "icon",  "second_screen", "third_screen", "heading",
    "subheading", "bullets", "quote", "chips",         "badge",        "detail"};
constexpr std::string_view kImageSlotValues[] = {"screen", "second", "third", "background", "box"};
constexpr Field kScreenshotTemplateFields[] = {
    {"id", plain("string"), "Stable id (the layout's name, or `picture_only`)."},
    {"name", plain("string")},
    {"description", plain("string")},
    {"group", plain("TemplateGroup")},
    {"layout", plain("LayoutPreset")},
    {"devices", list("ScreenshotDevice"),
     "Devices it is drawn for; the other devices fall back to the centred\n"
     "layout and the checks say so."},
    {"orientations", list("TemplateOrientation"),
     "Shapes it is drawn in (the shape the device is rendered at)."},
    {"slots", list("TemplateSlot")},
    {"span", plain("number"), "Slides one application fills (2 = the panorama)."},
    {"plain", plain("boolean"),
     "The slide's image is shown as it is (no heading, background or frame)."},
    optional_field("headingMax", plain("number"),
                   "Longest heading that reads well here, where the text column is\n"
                   "narrower than a full-width heading (none = the usual limit)."),
};
constexpr Field kStyleThemeFields[] = {
    {"id", plain("string")},
    {"name", plain("string")},
    {"background", plain("string")},
    optional_field("backgroundEnd", plain("string")),
    {"backgroundAngle", plain("number")},
    {"textColor", plain("string")},
    {"accent", plain("string")},
    {"font", plain("string")},
    {"caps", plain("boolean")},
    {"frame", plain("FrameStyle")},
};
constexpr Field kScreenshotsViewFields[] = {
    {"projectId", plain("string")},
    {"store", plain("Store")},
    {"mainLocale", plain("string")},
    {"maxSlides", plain("number")},
    {"devices", list("DeviceSpec"), "Every device of this store (the design picks some)."},
    {"revision", plain("string"), "Version of `design`; send it back with `screenshots.save`."},
    {"design", plain("ScreenshotDesign")},
    {"fingerprint", plain("string"),
     "Changes whenever the design or the locales change; renders carry the one they used."},
    {"locales", list("ScreenshotLocale")},
    {"targets", list("RenderTarget")},
    {"checks", list("ScreenshotCheck"),
     "Problems to fix (errors block export and upload) and warnings."},
    {"images", map_of("ImageSize"), "Size of every stored source image, by id."},
    {"canUpload", plain("boolean"), "A store console account is connected for upload."},
    {"templates", list("ScreenshotTemplate"), "The template library (the same for every project)."},
    {"styleThemes", list("StyleTheme"), "One-click looks."},
};
constexpr Field kScreenshotImageInfoFields[] = {
    {"id", plain("string")},
    {"width", plain("number")},
    {"height", plain("number")},
};
constexpr Field kScreenshotImportFields[] = {
    {"locale", plain("string")},
    {"images", plain("number"), "Images placed on slides."},
    {"slidesAdded", plain("number")},
    {"skipped", plain("number"), "Store images that could not be downloaded or were not PNG/JPEG."},
    {"duplicates", plain("number"), "Store images that repeated an earlier one (placed once)."},
    {"devices", list("ScreenshotDevice")},
    {"landscape", list("ScreenshotDevice"),
     "Devices switched to landscape because their store images are."},
};
constexpr std::string_view kScreenshotExportLayoutValues[] = {"zip", "fastlane"};
constexpr std::string_view kCaptureSourceValues[] = {"simulator", "android"};
constexpr Field kScreenshotsRenderRequestFields[] = {
    {"projectId", plain("string")},
};

constexpr Declaration kScreenshotsViewDeclarations[] = {
    string_union("CheckLevel", kCheckLevelValues),
    object("ScreenshotCheck", kScreenshotCheckFields),
    object("ImageSize", kImageSizeFields),
    object("ReviewQuote", kReviewQuoteFields),
    object("CropRect", kCropRectFields),
    string_union("TemplateGroup", kTemplateGroupValues),
    string_union("TemplateOrientation", kTemplateOrientationValues),
    string_union("TemplateSlot", kTemplateSlotValues),
    string_union("ImageSlot", kImageSlotValues),
    object("ScreenshotTemplate", kScreenshotTemplateFields),
    object("StyleTheme", kStyleThemeFields),
    object("ScreenshotsView", kScreenshotsViewFields),
    object("ScreenshotImageInfo", kScreenshotImageInfoFields),
    object("ScreenshotImport", kScreenshotImportFields),
    string_union("ScreenshotExportLayout", kScreenshotExportLayoutValues),
    string_union("CaptureSource", kCaptureSourceValues),
    object("ScreenshotsRenderRequest", kScreenshotsRenderRequestFields),
};

}  // namespace

std::span<const Declaration> screenshots_view_declarations() {
    return kScreenshotsViewDeclarations;
}

}  // namespace vorlaquin::engine::api
