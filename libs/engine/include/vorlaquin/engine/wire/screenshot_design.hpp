// The screenshot design document that `screenshots.save` carries whole, with its slides and the
// per-locale heading translations.
//
// Decoding: objects in document order with repeated fields refused, arrays in declaration order,
// every field defaulted. Maps keyed by free text (devices, locales, slide ids, box ids) are ordered
// by key bytes and keep the value given last for a repeated key.
//
// Writing (`write`, `screenshot_design_to_value`) gives the stored and shown form: keys in
// declaration order, empty optional parts left out as each record below says, map keys ascending.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/wire/screenshot_targets.hpp"
#include "vorlaquin/engine/wire/screenshot_theme.hpp"
#include "vorlaquin/engine/wire/slide_parts.hpp"
#include "vorlaquin/engine/wire/source_image_id.hpp"

namespace vorlaquin::engine {

// Device id (free text; checked by the design checks, not here) to source image.
using DeviceImages = std::map<std::string, SourceImageId>;

struct ScreenshotSlide {
    std::string id;
    std::string heading;
    std::string subheading;
    DeviceImages images;
    std::map<std::string, DeviceImages> locale_images;  // locale -> device -> image
    DeviceImages extra_images;
    DeviceImages third_images;
    std::vector<std::string> bullets;
    std::optional<ReviewQuote> quote;
    std::vector<std::string> chips;
    std::string badge;
    std::optional<CropRect> detail;
    bool plain = false;
    std::map<std::string, bool> device_plain;
    SlideStyle style;
    DeviceLayer device;
    std::optional<NotificationCard> notification;
    std::vector<SlideBox> boxes;
    friend bool operator==(const ScreenshotSlide&, const ScreenshotSlide&) = default;
};

// One slide's texts in one other locale, with the main texts it was written from.
struct HeadingTranslation {
    std::string heading;
    std::string source;
    std::string subheading;
    std::string note_title;
    std::string note_body;
    std::string source_extra;
    std::vector<std::string> bullets;
    std::vector<std::string> chips;
    std::string quote;
    std::string quote_author;
    std::string badge;
    std::map<std::string, std::string> boxes;  // box id -> text
    friend bool operator==(const HeadingTranslation&, const HeadingTranslation&) = default;
};

// locale -> slide id -> translation
using HeadingTranslations = std::map<std::string, std::map<std::string, HeadingTranslation>>;

struct ScreenshotDesign {
    ScreenshotTheme theme;
    std::vector<ScreenshotDevice> devices;
    std::vector<ScreenshotSlide> slides;
    HeadingTranslations translations;
    std::vector<ScreenshotDevice> landscape;
    std::map<std::string, std::vector<ScreenshotSlide>> device_slides;
    friend bool operator==(const ScreenshotDesign&, const ScreenshotDesign&) = default;
};

wire::Status read(const wire::Reader& r, ScreenshotSlide& out);
wire::Status read(const wire::Reader& r, HeadingTranslation& out);
wire::Status read(const wire::Reader& r, ScreenshotDesign& out);

wire::Value write(const ScreenshotSlide& slide);
wire::Value write(const HeadingTranslation& translation);
wire::Value write(const ScreenshotDesign& design);

// The design store's form, also hashed for the design's fingerprint.
inline wire::Value screenshot_design_to_value(const ScreenshotDesign& design) {
    return write(design);
}

// The field a design key names (0 to 5 in declaration order), or none for a key to skip.
std::optional<std::size_t> screenshot_design_field(std::string_view key);

}  // namespace vorlaquin::engine
