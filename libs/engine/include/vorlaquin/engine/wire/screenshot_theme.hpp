// The look that every slide of a screenshot design shares, and the enumerations it uses.
//
// A theme reads from an object or an array of up to eleven elements; whatever it leaves out comes
// from the default theme, never from a theme stored earlier. `background_end` has three states on
// the wire: a string (gradient), null (flat background) and absent (the default gradient end), so
// writers always write it, as null for a flat background.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vorlaquin/engine/wire/codec.hpp"

namespace vorlaquin::engine {

enum class HeadingPosition : std::uint8_t { top, bottom };
inline constexpr std::string_view kHeadingPositionNames[] = {"top", "bottom"};
constexpr std::span<const std::string_view> wire_names(HeadingPosition) {
    return kHeadingPositionNames;
}

enum class FrameStyle : std::uint8_t { none, dark, light };
inline constexpr std::string_view kFrameStyleNames[] = {"none", "dark", "light"};
constexpr std::span<const std::string_view> wire_names(FrameStyle) {
    return kFrameStyleNames;
}

// The 32 device layouts of a slide, in declaration order.
enum class LayoutPreset : std::uint8_t {
    centered,
    bleed,
    zoomed,
    duo,
    tilted,
    large,
    screen_only,
    heading_below,
    heading_beside,
    tilted_duo,
    trio,
    before_after,
    fold,
    phone_watch,
    watch_only,
    zoom_detail,
    detail_card,
    picture,
    panorama_start,
    panorama_end,
    review,
    checklist,
    badge,
    chips,
    art_heading_phone,
    art_centered_heading,
    art_three_phones,
    art_icon_heading,
    art_name_two_screens,
    art_large_heading,
    art_screen_heading,
    art_heading_landscape,
};
inline constexpr std::string_view kLayoutPresetNames[] = {"centered",
                                                          "bleed",
                                                          "zoomed",
                                                          "duo",
                                                          "tilted",
                                                          "large",
                                                          "screen_only",
                                                          "heading_below",
                                                          "heading_beside",
                                                          "tilted_duo",
                                                          "trio",
                                                          "before_after",
                                                          "fold",
                                                          "phone_watch",
                                                          "watch_only",
                                                          "zoom_detail",
                                                          "detail_card",
                                                          "picture",
                                                          "panorama_start",
                                                          "panorama_end",
                                                          "review",
                                                          "checklist",
                                                          "badge",
                                                          "chips",
                                                          "art_heading_phone",
                                                          "art_centered_heading",
                                                          "art_three_phones",
                                                          "art_icon_heading",
                                                          "art_name_two_screens",
                                                          "art_large_heading",
                                                          "art_screen_heading",
                                                          "art_heading_landscape"};
constexpr std::span<const std::string_view> wire_names(LayoutPreset) {
    return kLayoutPresetNames;
}

// The layout named exactly `text`, or the unknown-variant error listing all 32 names.
wire::Decoded<LayoutPreset> parse_layout_preset(std::string_view text);

struct ScreenshotTheme {
    std::string background = "#101828";
    std::optional<std::string> background_end = "#344054";  // none: a flat background
    std::uint16_t background_angle = 180;
    std::string text_color = "#ffffff";
    std::string accent = "#fdb022";
    std::string font = "inter";
    bool caps = false;
    HeadingPosition position = HeadingPosition::top;
    FrameStyle frame = FrameStyle::dark;
    LayoutPreset layout = LayoutPreset::centered;
    std::uint16_t text_size = 100;
    friend bool operator==(const ScreenshotTheme&, const ScreenshotTheme&) = default;
};

ScreenshotTheme default_screenshot_theme();

wire::Status read(const wire::Reader& r, ScreenshotTheme& out);
// All eleven keys in declaration order.
wire::Value write(const ScreenshotTheme& theme);

// The field a theme key names (0 to 10 in declaration order), or none for a key to skip.
std::optional<std::size_t> screenshot_theme_field(std::string_view key);

// `screenshots.theme.set`: lays the keys of `partial` (a JSON object) over `current` as written,
// a key given replacing the current value (null included), and reads the result as a theme.
// Failure: "The theme fields are not valid: <decoding message>".
Result<ScreenshotTheme, std::string> overlay_theme(const ScreenshotTheme& current,
                                                   const wire::Value& partial);

}  // namespace vorlaquin::engine
