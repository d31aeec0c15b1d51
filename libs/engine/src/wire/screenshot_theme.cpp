#include "vorlaquin/engine/wire/screenshot_theme.hpp"

#include "vorlaquin/engine/wire/record.hpp"

namespace vorlaquin::engine {

using wire::field;

namespace {

using Theme = ScreenshotTheme;
constexpr wire::FieldSpec kThemeFields[] = {
    field<&Theme::background>("background"),
    field<&Theme::background_end>("backgroundEnd"),
    field<&Theme::background_angle>("backgroundAngle"),
    field<&Theme::text_color>("textColor"),
    field<&Theme::accent>("accent"),
    field<&Theme::font>("font"),
    field<&Theme::caps>("caps"),
    field<&Theme::position>("position"),
    field<&Theme::frame>("frame"),
    field<&Theme::layout>("layout"),
    field<&Theme::text_size>("textSize"),
};
constexpr wire::RecordSpec kTheme{"ScreenshotTheme", kThemeFields};

}  // namespace

wire::Decoded<LayoutPreset> parse_layout_preset(std::string_view text) {
    return wire::parse_name<LayoutPreset>(text);
}

ScreenshotTheme default_screenshot_theme() {
    return ScreenshotTheme{};
}

wire::Status read(const wire::Reader& r, ScreenshotTheme& out) {
    // Every key left out comes from the default theme, whatever `out` held before.
    out = default_screenshot_theme();
    return wire::read_record(r, kTheme, out);
}

wire::Value write(const ScreenshotTheme& theme) {
    return wire::write_record(kTheme, theme);
}

std::optional<std::size_t> screenshot_theme_field(std::string_view key) {
    return wire::field_index(kTheme, key);
}

Result<ScreenshotTheme, std::string> overlay_theme(const ScreenshotTheme& current,
                                                   const wire::Value& partial) {
    auto invalid = [](const std::string& message) {
        return unexpected("The theme fields are not valid: " + message);
    };
    wire::Value merged = write(current);
    if (!partial.is_object()) {
        return invalid(wire::Reader(partial).invalid_type("a map").message);
    }
    for (const wire::Member& m : partial.members()) {
        bool replaced = false;
        for (wire::Member& have : merged.members()) {
            if (have.key == m.key) {
                have.value = m.value;
                replaced = true;
            }
        }
        if (!replaced) merged.add(m.key, m.value);
    }
    auto theme = wire::decode<ScreenshotTheme>(merged);
    if (!theme) return invalid(theme.error().message);
    return *theme;
}

}  // namespace vorlaquin::engine
