// Declarations of screenshot slides, boxes, headings and the design as a whole.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr std::string_view kNotificationStyleValues[] = {"ios", "android"};
constexpr Field kNotificationCardFields[] = {
    {"style", plain("NotificationStyle")},
    {"appName", plain("string")},
    {"title", plain("string"), "Main-locale title and body (other locales: `HeadingTranslation`)."},
    {"body", plain("string")},
    optional_field("icon", plain("string"), "Image id of the app icon, if any."),
    {"y", plain("number"), "Top edge, percent of the screenshot height (0–90)."},
    {"width", plain("number"), "Percent of the screenshot width (40–100)."},
};
constexpr std::string_view kBoxKindValues[] = {"text", "image"};
constexpr std::string_view kBoxAlignValues[] = {"left", "center", "right"};
constexpr Field kSlideBoxFields[] = {
    {"id", plain("string")},
    {"kind", plain("BoxKind")},
    {"x", plain("number"), "Left edge, 0-1000."},
    {"y", plain("number"), "Top edge, 0-1000."},
    {"width", plain("number"), "20-1000; `x + width` stays inside the slide."},
    {"height", plain("number"), "20-1000; `y + height` stays inside the slide."},
    {"text", plain("string"),
     "Text of a text box (main locale; other locales: `HeadingTranslation.boxes`)."},
    {"size", plain("number"), "Font size, thousandths of the slide's shorter side (10-300)."},
    optional_field("color", plain("string"),
                   "`#rrggbb`; unset = black or white, whichever reads on the slide's background."),
    {"weight", plain("number"),
     "500 (regular) or 700 (bold), the weights the bundled fonts come in."},
    {"align", plain("BoxAlign")},
    optional_field("image", plain("string"),
                   "The picture of an image box (a stored source image id)."),
};
constexpr Field kScreenshotSlideFields[] = {
    {"id", plain("string")},
    {"heading", plain("string"), "Heading in the main locale; `*word*` highlights."},
    {"subheading", plain("string"), "Smaller line under the heading (main locale), may be empty."},
    {"images", map_of("string"), "Image id per device (`iphone`, `ipad`, ...)."},
    {"localeImages", literal("{ [key in string]: { [key in string]: string } }"),
     "Per-locale replacements: locale -> device -> image id."},
    {"extraImages", map_of("string"), "Second screen per device for the two-device layout."},
    optional_field("thirdImages", map_of("string"),
                   "Third screen per device (three-device layouts)."),
    optional_field("bullets", list("string"),
                   "Short benefits (main locale) of the checklist layout."),
    optional_field("quote", plain("ReviewQuote"), "The review card's text (main locale)."),
    optional_field("chips", list("string"),
                   "Chip labels (main locale): floating chips, before / after labels."),
    optional_field("badge", plain("string"), "The ribbon line of the badge layout (main locale)."),
    optional_field("detail", plain("CropRect"),
                   "The part of the screen the magnifier / pulled-out card shows."),
    {"plain", plain("boolean"),
     "The image fills the screenshot as it is: no heading, background or\n"
     "frame (for finished store images that already carry their text)."},
    optional_field("devicePlain", map_of("boolean"),
                   "`plain` for one device where it differs (key: the device); left out\n"
                   "when none, so older designs keep their JSON and fingerprint."),
    {"style", plain("SlideStyle")},
    {"device", plain("DeviceLayer")},
    optional_field("notification", plain("NotificationCard")),
    optional_field("boxes", list("SlideBox"),
                   "Free text / image boxes over the template (back to front)."),
};
constexpr Field kHeadingTranslationFields[] = {
    {"heading", plain("string")},
    {"source", plain("string"), "Main heading this was written from."},
    {"subheading", plain("string")},
    {"noteTitle", plain("string")},
    {"noteBody", plain("string")},
    {"sourceExtra", plain("string"),
     "Main subheading + notification texts (and the template texts below) this was written from."},
    optional_field("bullets", list("string"),
                   "Template texts in this locale; empty = the main ones are used."),
    optional_field("chips", list("string")),
    optional_field("quote", plain("string")),
    optional_field("quoteAuthor", plain("string")),
    optional_field("badge", plain("string")),
    optional_field("boxes", map_of("string"),
                   "Text of the slide's text boxes in this locale (box id -> text); a box\n"
                   "without an entry shows the main text. Not part of the AI translation."),
};
constexpr Field kScreenshotDesignFields[] = {
    {"theme", plain("ScreenshotTheme")},
    {"devices", list("ScreenshotDevice"), "Devices to render (in store order)."},
    {"slides", list("ScreenshotSlide")},
    {"translations", literal("{ [key in string]: { [key in string]: HeadingTranslation } }"),
     "locale -> slide id -> texts."},
    optional_field("landscape", list("ScreenshotDevice"),
                   "Devices drawn in landscape (width and height of their size swapped);\n"
                   "only devices whose `DeviceSpec.rotates`. Left out when empty, so older\n"
                   "designs keep their fingerprint."),
    optional_field("deviceSlides", map_of_list("ScreenshotSlide"),
                   "Devices with a slide list of their own (device -> slides). A device\n"
                   "without an entry shows `slides`, the main list; the main device\n"
                   "(iPhone 6.9″, Play phone) always does. Slide ids are unique across all\n"
                   "lists, so `translations` stay keyed by slide id. Left out when empty,\n"
                   "so older designs keep their fingerprint."),
};
constexpr Field kScreenshotLocaleFields[] = {
    {"locale", plain("string")},
    {"main", plain("boolean")},
    {"headingMax", plain("number"), "Heading limit for this locale's script."},
    {"translated", plain("number")},
    {"stale", plain("number"), "Written from an older main heading."},
    {"missing", plain("number")},
    {"rtl", plain("boolean"), "Written right to left (Arabic, Hebrew, Persian, Urdu)."},
};
constexpr Field kRenderTargetFields[] = {
    {"locale", plain("string")},
    {"device", plain("ScreenshotDevice")},
    {"slot", plain("number")},
    {"slideId", plain("string")},
    {"imageId", plain("string")},
    {"heading", plain("string"),
     "Heading to print (the main heading when the locale has none; empty on a plain slide)."},
    {"subheading", plain("string")},
    {"plain", plain("boolean"), "Draw the image as it is, without heading, background or frame."},
    {"done", plain("boolean"), "Current render matches this design."},
};

constexpr Declaration kScreenshotSlidesDeclarations[] = {
    string_union("NotificationStyle", kNotificationStyleValues),
    object("NotificationCard", kNotificationCardFields),
    string_union("BoxKind", kBoxKindValues),
    string_union("BoxAlign", kBoxAlignValues),
    object("SlideBox", kSlideBoxFields),
    object("ScreenshotSlide", kScreenshotSlideFields),
    object("HeadingTranslation", kHeadingTranslationFields),
    object("ScreenshotDesign", kScreenshotDesignFields),
    object("ScreenshotLocale", kScreenshotLocaleFields),
    object("RenderTarget", kRenderTargetFields),
};

}  // namespace

std::span<const Declaration> screenshot_slides_declarations() {
    return kScreenshotSlidesDeclarations;
}

}  // namespace vorlaquin::engine::api
