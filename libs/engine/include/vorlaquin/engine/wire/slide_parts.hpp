// The records nested in a screenshot slide: its device layer and detail crop, its notification
// card and review quote, its own style over the theme, and its free boxes.
//
// Each reads from an object (keys in document order, a key given twice refused) or an array in
// declaration order; everything left out takes the defaults below. Decoders check JSON form and
// number widths only: ranges, colours and text lengths belong to the design checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/screenshot_theme.hpp"
#include "vorlaquin/engine/wire/source_image_id.hpp"

namespace vorlaquin::engine {

// Placement of the device frame on a slide, in percent and degrees.
struct DeviceLayer {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t scale = 100;
    std::int16_t rotation = 0;
    std::int16_t back_rotation = 0;  // written only when not 0
    friend bool operator==(const DeviceLayer&, const DeviceLayer&) = default;
};

// The part of the screen image that the magnifier and pulled-out card layouts enlarge, in percent.
struct CropRect {
    std::uint8_t x = 10;
    std::uint8_t y = 15;
    std::uint8_t width = 60;
    std::uint8_t height = 30;
    friend bool operator==(const CropRect&, const CropRect&) = default;
};

enum class NotificationStyle : std::uint8_t { ios, android };
inline constexpr std::string_view kNotificationStyleNames[] = {"ios", "android"};
constexpr std::span<const std::string_view> wire_names(NotificationStyle) {
    return kNotificationStyleNames;
}

struct NotificationCard {
    NotificationStyle style = NotificationStyle::ios;
    std::string app_name;
    std::string title;
    std::string body;
    std::optional<SourceImageId> icon;
    std::uint16_t y = 40;
    std::uint16_t width = 86;
    friend bool operator==(const NotificationCard&, const NotificationCard&) = default;
};

struct ReviewQuote {
    std::string text;
    std::string author;
    std::uint8_t stars = 5;
    friend bool operator==(const ReviewQuote&, const ReviewQuote&) = default;
};

// A slide's look where it departs from the theme; every field none means "as the theme".
struct SlideStyle {
    std::optional<std::string> background;
    std::optional<std::string> background_end;
    std::optional<std::uint16_t> background_angle;
    std::optional<std::string> text_color;
    std::optional<std::uint16_t> text_size;
    std::optional<LayoutPreset> layout;
    std::optional<std::string> accent;
    std::optional<SourceImageId> background_image;
    std::optional<std::uint8_t> background_dim;  // none: 35
    friend bool operator==(const SlideStyle&, const SlideStyle&) = default;
};

enum class BoxKind : std::uint8_t { text, image };
inline constexpr std::string_view kBoxKindNames[] = {"text", "image"};
constexpr std::span<const std::string_view> wire_names(BoxKind) {
    return kBoxKindNames;
}

enum class BoxAlign : std::uint8_t { left, center, right };
inline constexpr std::string_view kBoxAlignNames[] = {"left", "center", "right"};
constexpr std::span<const std::string_view> wire_names(BoxAlign) {
    return kBoxAlignNames;
}

// A free text or image box over a slide; geometry in thousandths of the slide.
struct SlideBox {
    std::string id;
    BoxKind kind = BoxKind::text;
    std::uint16_t x = 250;
    std::uint16_t y = 400;
    std::uint16_t width = 500;
    std::uint16_t height = 150;
    std::string text;
    std::uint16_t size = 60;
    std::optional<std::string> color;
    std::uint16_t weight = 700;
    BoxAlign align = BoxAlign::center;
    std::optional<SourceImageId> image;
    friend bool operator==(const SlideBox&, const SlideBox&) = default;
};

wire::Status read(const wire::Reader& r, DeviceLayer& out);
wire::Status read(const wire::Reader& r, CropRect& out);
wire::Status read(const wire::Reader& r, NotificationCard& out);
wire::Status read(const wire::Reader& r, ReviewQuote& out);
wire::Status read(const wire::Reader& r, SlideStyle& out);
wire::Status read(const wire::Reader& r, SlideBox& out);

wire::Value write(const DeviceLayer& layer);
wire::Value write(const CropRect& crop);
wire::Value write(const NotificationCard& card);
wire::Value write(const ReviewQuote& quote);
wire::Value write(const SlideStyle& style);
wire::Value write(const SlideBox& box);

// Key recognition shared by the reader of stored designs and the command decoders: the field
// index a key names in declaration order, or none for a key to skip.
std::optional<std::size_t> slide_style_field(std::string_view key);
std::optional<std::size_t> slide_box_field(std::string_view key);
std::optional<std::size_t> notification_card_field(std::string_view key);

// `screenshots.slide.set` edits of one slide record: `partial` (absent or null: no change) is laid
// key by key over `current` as written, then read as the record. `field` is the command field's
// name ("device", "detail", "notification", "quote"), used in the messages:
//   "<field> must be an object of <field> fields"   (partial is not an object)
//   "Unknown <field> field \"<key>\"."              (a key the written record does not hold)
//   "The <field> fields are not valid: <decoding message>"
// A layer's `backRotation` is always allowed, since a layer with 0 is written without it.
Result<DeviceLayer, std::string> overlay_partial(std::string_view field, const DeviceLayer& current,
                                                 const wire::Value& partial);
Result<CropRect, std::string> overlay_partial(std::string_view field, const CropRect& current,
                                              const wire::Value& partial);
Result<NotificationCard, std::string> overlay_partial(std::string_view field,
                                                      const NotificationCard& current,
                                                      const wire::Value& partial);
Result<ReviewQuote, std::string> overlay_partial(std::string_view field, const ReviewQuote& current,
                                                 const wire::Value& partial);

}  // namespace vorlaquin::engine
