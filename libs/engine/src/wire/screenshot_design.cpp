#include "vorlaquin/engine/wire/screenshot_design.hpp"

#include "vorlaquin/engine/wire/record.hpp"

namespace vorlaquin::engine {

using wire::Emit;
using wire::field;
using wire::Presence;

namespace {

constexpr auto kOmitEmpty = Emit::unless_empty;
constexpr auto kDefaulted = Presence::defaulted;

using Slide = ScreenshotSlide;
constexpr wire::FieldSpec kSlideFields[] = {
    field<&Slide::id>("id"),
    field<&Slide::heading>("heading"),
    field<&Slide::subheading>("subheading"),
    field<&Slide::images>("images"),
    field<&Slide::locale_images>("localeImages"),
    field<&Slide::extra_images>("extraImages"),
    field<&Slide::third_images>("thirdImages", kDefaulted, kOmitEmpty),
    field<&Slide::bullets>("bullets", kDefaulted, kOmitEmpty),
    field<&Slide::quote>("quote", kDefaulted, kOmitEmpty),
    field<&Slide::chips>("chips", kDefaulted, kOmitEmpty),
    field<&Slide::badge>("badge", kDefaulted, kOmitEmpty),
    field<&Slide::detail>("detail", kDefaulted, kOmitEmpty),
    field<&Slide::plain>("plain"),
    field<&Slide::device_plain>("devicePlain", kDefaulted, kOmitEmpty),
    field<&Slide::style>("style"),
    field<&Slide::device>("device"),
    field<&Slide::notification>("notification"),
    field<&Slide::boxes>("boxes", kDefaulted, kOmitEmpty),
};
constexpr wire::RecordSpec kSlide{"ScreenshotSlide", kSlideFields};

using Translation = HeadingTranslation;
constexpr wire::FieldSpec kTranslationFields[] = {
    field<&Translation::heading>("heading"),
    field<&Translation::source>("source"),
    field<&Translation::subheading>("subheading"),
    field<&Translation::note_title>("noteTitle"),
    field<&Translation::note_body>("noteBody"),
    field<&Translation::source_extra>("sourceExtra"),
    field<&Translation::bullets>("bullets", kDefaulted, kOmitEmpty),
    field<&Translation::chips>("chips", kDefaulted, kOmitEmpty),
    field<&Translation::quote>("quote", kDefaulted, kOmitEmpty),
    field<&Translation::quote_author>("quoteAuthor", kDefaulted, kOmitEmpty),
    field<&Translation::badge>("badge", kDefaulted, kOmitEmpty),
    field<&Translation::boxes>("boxes", kDefaulted, kOmitEmpty),
};
constexpr wire::RecordSpec kTranslation{"HeadingTranslation", kTranslationFields};

using Design = ScreenshotDesign;
constexpr wire::FieldSpec kDesignFields[] = {
    field<&Design::theme>("theme"),
    field<&Design::devices>("devices"),
    field<&Design::slides>("slides"),
    field<&Design::translations>("translations"),
    // Left out while empty, so designs stored before these fields existed keep their text and
    // their fingerprint.
    field<&Design::landscape>("landscape", kDefaulted, kOmitEmpty),
    field<&Design::device_slides>("deviceSlides", kDefaulted, kOmitEmpty),
};
constexpr wire::RecordSpec kDesign{"ScreenshotDesign", kDesignFields};

}  // namespace

wire::Status read(const wire::Reader& r, ScreenshotSlide& out) {
    return wire::read_record(r, kSlide, out);
}
wire::Status read(const wire::Reader& r, HeadingTranslation& out) {
    return wire::read_record(r, kTranslation, out);
}
wire::Status read(const wire::Reader& r, ScreenshotDesign& out) {
    return wire::read_record(r, kDesign, out);
}

wire::Value write(const ScreenshotSlide& slide) {
    return wire::write_record(kSlide, slide);
}
wire::Value write(const HeadingTranslation& translation) {
    return wire::write_record(kTranslation, translation);
}
wire::Value write(const ScreenshotDesign& design) {
    return wire::write_record(kDesign, design);
}

std::optional<std::size_t> screenshot_design_field(std::string_view key) {
    return wire::field_index(kDesign, key);
}

}  // namespace vorlaquin::engine
