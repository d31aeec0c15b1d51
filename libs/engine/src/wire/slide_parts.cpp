#include "vorlaquin/engine/wire/slide_parts.hpp"

#include "vorlaquin/engine/wire/record.hpp"

namespace vorlaquin::engine {

using wire::Emit;
using wire::field;
using wire::Presence;

namespace {

constexpr wire::FieldSpec kLayerFields[] = {
    field<&DeviceLayer::x>("x"),
    field<&DeviceLayer::y>("y"),
    field<&DeviceLayer::scale>("scale"),
    field<&DeviceLayer::rotation>("rotation"),
    field<&DeviceLayer::back_rotation>("backRotation", Presence::defaulted, Emit::unless_empty),
};
constexpr wire::RecordSpec kLayer{"DeviceLayer", kLayerFields};

constexpr wire::FieldSpec kCropFields[] = {
    field<&CropRect::x>("x"),
    field<&CropRect::y>("y"),
    field<&CropRect::width>("width"),
    field<&CropRect::height>("height"),
};
constexpr wire::RecordSpec kCrop{"CropRect", kCropFields};

using Card = NotificationCard;
constexpr wire::FieldSpec kCardFields[] = {
    field<&Card::style>("style"), field<&Card::app_name>("appName"), field<&Card::title>("title"),
    field<&Card::body>("body"),   field<&Card::icon>("icon"),        field<&Card::y>("y"),
    field<&Card::width>("width"),
};
constexpr wire::RecordSpec kCard{"NotificationCard", kCardFields};

constexpr wire::FieldSpec kQuoteFields[] = {
    field<&ReviewQuote::text>("text"),
    field<&ReviewQuote::author>("author"),
    field<&ReviewQuote::stars>("stars"),
};
constexpr wire::RecordSpec kQuote{"ReviewQuote", kQuoteFields};

constexpr wire::FieldSpec kStyleFields[] = {
    field<&SlideStyle::background>("background"),
    field<&SlideStyle::background_end>("backgroundEnd"),
    field<&SlideStyle::background_angle>("backgroundAngle"),
    field<&SlideStyle::text_color>("textColor"),
    field<&SlideStyle::text_size>("textSize"),
    field<&SlideStyle::layout>("layout"),
    field<&SlideStyle::accent>("accent", Presence::defaulted, Emit::unless_empty),
    field<&SlideStyle::background_image>("backgroundImage", Presence::defaulted,
                                         Emit::unless_empty),
    field<&SlideStyle::background_dim>("backgroundDim", Presence::defaulted, Emit::unless_empty),
};
constexpr wire::RecordSpec kStyle{"SlideStyle", kStyleFields};

constexpr wire::FieldSpec kBoxFields[] = {
    field<&SlideBox::id>("id"),       field<&SlideBox::kind>("kind"),
    field<&SlideBox::x>("x"),         field<&SlideBox::y>("y"),
    field<&SlideBox::width>("width"), field<&SlideBox::height>("height"),
    field<&SlideBox::text>("text"),   field<&SlideBox::size>("size"),
    field<&SlideBox::color>("color"), field<&SlideBox::weight>("weight"),
    field<&SlideBox::align>("align"), field<&SlideBox::image>("image"),
};
constexpr wire::RecordSpec kBox{"SlideBox", kBoxFields};

// Keys the edit accepts although the written record may leave them out.
constexpr std::string_view kLayerExtraKeys[] = {"backRotation"};

template <class T>
Result<T, std::string> overlay(std::string_view field_name, const T& current,
                               const wire::Value& partial,
                               std::span<const std::string_view> extra_keys = {}) {
    const std::string name(field_name);
    if (partial.is_null()) return current;
    if (!partial.is_object()) {
        return unexpected(name + " must be an object of " + name + " fields");
    }
    wire::Value merged = write(current);
    for (const wire::Member& m : partial.members()) {
        wire::Value* slot = nullptr;
        for (wire::Member& have : merged.members()) {
            if (have.key == m.key) slot = &have.value;
        }
        if (slot != nullptr) {
            *slot = m.value;
        } else if (std::find(extra_keys.begin(), extra_keys.end(), m.key) != extra_keys.end()) {
            merged.add(m.key, m.value);
        } else {
            return unexpected("Unknown " + name + " field \"" + m.key + "\".");
        }
    }
    auto decoded = wire::decode<T>(merged);
    if (!decoded) {
        return unexpected("The " + name + " fields are not valid: " + decoded.error().message);
    }
    return *decoded;
}

}  // namespace

wire::Status read(const wire::Reader& r, DeviceLayer& out) {
    return wire::read_record(r, kLayer, out);
}
wire::Status read(const wire::Reader& r, CropRect& out) {
    return wire::read_record(r, kCrop, out);
}
wire::Status read(const wire::Reader& r, NotificationCard& out) {
    return wire::read_record(r, kCard, out);
}
wire::Status read(const wire::Reader& r, ReviewQuote& out) {
    return wire::read_record(r, kQuote, out);
}
wire::Status read(const wire::Reader& r, SlideStyle& out) {
    return wire::read_record(r, kStyle, out);
}
wire::Status read(const wire::Reader& r, SlideBox& out) {
    return wire::read_record(r, kBox, out);
}

wire::Value write(const DeviceLayer& layer) {
    return wire::write_record(kLayer, layer);
}
wire::Value write(const CropRect& crop) {
    return wire::write_record(kCrop, crop);
}
wire::Value write(const NotificationCard& card) {
    return wire::write_record(kCard, card);
}
wire::Value write(const ReviewQuote& quote) {
    return wire::write_record(kQuote, quote);
}
wire::Value write(const SlideStyle& style) {
    return wire::write_record(kStyle, style);
}
wire::Value write(const SlideBox& box) {
    return wire::write_record(kBox, box);
}

std::optional<std::size_t> slide_style_field(std::string_view key) {
    return wire::field_index(kStyle, key);
}
std::optional<std::size_t> slide_box_field(std::string_view key) {
    return wire::field_index(kBox, key);
}
std::optional<std::size_t> notification_card_field(std::string_view key) {
    return wire::field_index(kCard, key);
}

Result<DeviceLayer, std::string> overlay_partial(std::string_view field_name,
                                                 const DeviceLayer& current,
                                                 const wire::Value& partial) {
    return overlay(field_name, current, partial, kLayerExtraKeys);
}
Result<CropRect, std::string> overlay_partial(std::string_view field_name, const CropRect& current,
                                              const wire::Value& partial) {
    return overlay(field_name, current, partial);
}
Result<NotificationCard, std::string> overlay_partial(std::string_view field_name,
                                                      const NotificationCard& current,
                                                      const wire::Value& partial) {
    return overlay(field_name, current, partial);
}
Result<ReviewQuote, std::string> overlay_partial(std::string_view field_name,
                                                 const ReviewQuote& current,
                                                 const wire::Value& partial) {
    return overlay(field_name, current, partial);
}

}  // namespace vorlaquin::engine
