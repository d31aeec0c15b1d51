// The `Action` union: one variant per command in command order, tagged "type" with the command's
// wire name. The commands whose fields are declared here print them after the tag item; every other
// command prints its tag item alone until its fields are declared.
#include <array>

#include "api/tables.hpp"
#include "vorlaquin/engine/wire/action_kind.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kProjectAddFields[] = {
    {"store", plain("Store")},
    {"appIdOrUrl", plain("string")},
    {"kind", plain("AddKind")},
    optional_field("folderId", plain("string")),
    optional_field("markets", list("string")),
    optional_field("brief", plain("string")),
    optional_field("mainLocale", plain("string")),
    optional_field("ai", plain("AiProviderId")),
};

struct DeclaredFields {
    ActionKind kind;
    std::span<const Field> fields;
};

constexpr DeclaredFields kDeclaredActionFields[] = {
    {ActionKind::project_add, kProjectAddFields},
};

}  // namespace

std::string action_union_body(std::string_view large_integer) {
    std::array<Variant, std::size(kActionNames)> variants{};
    for (std::size_t i = 0; i < variants.size(); ++i) variants[i].tag_value = kActionNames[i];
    for (const auto& declared : kDeclaredActionFields) {
        variants[static_cast<std::size_t>(declared.kind)].fields = declared.fields;
    }
    PrintSettings settings;
    settings.large_integer = large_integer;
    std::string body;
    body.reserve(8 * 1024);
    append_tagged_union_body(body, "type", variants, settings);
    return body;
}

}  // namespace vorlaquin::engine::api
