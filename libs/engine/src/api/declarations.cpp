#include "vorlaquin/engine/api/declarations.hpp"

#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

using Group = std::span<const Declaration> (*)();

// The groups printed before `Action`, in the order of the text.
constexpr Group kGroupsBeforeAction[] = {
    market_and_app_declarations,
    project_declarations,
    console_ai_declarations,
    alerts_files_declarations,
    audit_declarations,
    calibration_declarations,
    impact_declarations,
    actions_declarations,
    insights_declarations,
    searches_declarations,
    apple_ads_declarations,
    screenshot_look_declarations,
    screenshot_slides_declarations,
    screenshots_view_declarations,
    import_update_declarations,
    board_declarations,
    term_part_declarations,
    coverage_note_declarations,
    term_detail_declarations,
    optimizer_text_declarations,
    optimizer_state_declarations,
    analytics_declarations,
    reviews_declarations,
    rival_reviews_declarations,
    channels_estimates_declarations,
    pricing_declarations,
    product_pages_declarations,
    credentials_declarations,
};

// Roughly the size of the finished text, so that it grows in few steps.
constexpr std::size_t kExpectedSize = 128 * 1024;

}  // namespace

std::string api_declarations() {
    const PrintSettings settings;
    std::string out;
    out.reserve(kExpectedSize);
    out += kDeclarationsHeader;
    for (const Group group : kGroupsBeforeAction) {
        for (const auto& declaration : group()) {
            out += '\n';
            append_declaration(out, declaration, settings);
        }
    }
    out += '\n';
    append_declaration(out, "Action", action_union_body(settings.large_integer));
    for (const auto& declaration : event_declarations()) {
        out += '\n';
        append_declaration(out, declaration, settings);
    }
    out += kDeclarationsTrailer;
    return out;
}

std::vector<std::string> read_action_names(std::string_view declarations) {
    constexpr std::string_view opening = "export type Action =";
    constexpr std::string_view next_declaration = "\nexport ";
    constexpr std::string_view tag_item = "\"type\": \"";

    std::string_view stretch = declarations;
    if (const auto start = stretch.find(opening); start != std::string_view::npos) {
        stretch.remove_prefix(start);
    }
    if (const auto end = stretch.find(next_declaration); end != std::string_view::npos) {
        stretch = stretch.substr(0, end);
    }
    std::vector<std::string> names;
    for (auto pos = stretch.find(tag_item); pos != std::string_view::npos;) {
        const auto name_start = pos + tag_item.size();
        const auto next = stretch.find(tag_item, name_start);
        const auto piece =
            stretch.substr(name_start, next == std::string_view::npos ? std::string_view::npos
                                                                      : next - name_start);
        names.emplace_back(piece.substr(0, piece.find('"')));
        pos = next;
    }
    return names;
}

}  // namespace vorlaquin::engine::api
