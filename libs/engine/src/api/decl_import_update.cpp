// Declarations of the import preview and the updater's status.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kImportPreviewFields[] = {
    {"format", plain("ImportFormat")},
    {"rows", plain("number")},
    {"apps", list("string")},
    {"appDetails", list("ImportApp"),
     "The same apps with their App Store id and icon when known (Astro preview)."},
    {"keywords", list("string")},
    {"countries", list("string")},
    {"skipped", plain("number")},
};
constexpr std::string_view kUpdateStateValues[] = {"idle",        "checking", "available",
                                                   "downloading", "ready",    "error"};
constexpr Field kUpdateStatusFields[] = {
    {"state", plain("UpdateState")},  {"current", plain("string")},
    {"latest", nullable("string")},   {"notes", nullable("string")},
    {"progress", nullable("number")}, {"error", nullable("string")},
};

constexpr Declaration kImportUpdateDeclarations[] = {
    object("ImportPreview", kImportPreviewFields),
    string_union("UpdateState", kUpdateStateValues),
    object("UpdateStatus", kUpdateStatusFields),
};

}  // namespace

std::span<const Declaration> import_update_declarations() {
    return kImportUpdateDeclarations;
}

}  // namespace vorlaquin::engine::api
