#include "vorlaquin/engine/wire/screenshot_targets.hpp"

#include "vorlaquin/engine/wire/source_image_id.hpp"

namespace vorlaquin::engine {

using wire::field;
using wire::Presence;

wire::Decoded<ScreenshotDevice> parse_screenshot_device(std::string_view text) {
    return wire::parse_name<ScreenshotDevice>(text);
}

namespace {

using Import = ScreenshotsImageImport;
constexpr wire::FieldSpec kImageImportFields[] = {
    field<&Import::project_id>("projectId", Presence::required),
    field<&Import::path>("path", Presence::required),
    field<&Import::slide_id>("slideId", Presence::required),
    field<&Import::device>("device", Presence::required),
    field<&Import::locale>("locale"),
    field<&Import::slot>("slot"),
    field<&Import::box_id>("boxId"),
};
constexpr wire::RecordSpec kImageImport{"Action::ScreenshotsImageImport", kImageImportFields,
                                        wire::MemberRule::last_wins, true};

constexpr wire::FieldSpec kRenderFields[] = {
    field<&ScreenshotsRender::project_id>("projectId", Presence::required),
};
constexpr wire::RecordSpec kRender{"Action::ScreenshotsRender", kRenderFields,
                                   wire::MemberRule::last_wins, true};

}  // namespace

const wire::RecordSpec& screenshots_image_import_spec() {
    return kImageImport;
}
const wire::RecordSpec& screenshots_render_spec() {
    return kRender;
}

wire::Value write(const ScreenshotsImageImport& payload) {
    return wire::write_record(kImageImport, payload);
}
wire::Value write(const ScreenshotsRender& payload) {
    return wire::write_record(kRender, payload);
}

wire::Status read(const wire::Reader& r, SourceImageId& out) {
    std::string text;
    wire::Status st = read(r, text);
    if (!st) return st;
    out = SourceImageId(std::move(text));
    return {};
}

wire::Value write(const SourceImageId& id) {
    return wire::Value::string(id.text());
}

}  // namespace vorlaquin::engine
