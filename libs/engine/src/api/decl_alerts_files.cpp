// Declarations of rank alerts, the assistant, exported and imported files, the publish preview, app
// facts and listing changes.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kRankAlertFields[] = {
    {"id", plain("string")},     {"projectId", plain("string")}, {"keyword", plain("string")},
    {"market", plain("string")}, {"from", nullable("number")},   {"to", nullable("number")},
    {"at", plain("string")},     {"read", plain("boolean")},
};
constexpr std::string_view kAssistantScopeValues[] = {"keywords", "optimizer"};
constexpr std::string_view kMessageRoleValues[] = {"user", "assistant"};
constexpr std::string_view kAssistantChangeStatusValues[] = {"proposed", "applied", "dismissed",
                                                             "failed"};
constexpr Field kAssistantChangeFields[] = {
    {"id", plain("string")},
    {"label", plain("string")},
    {"applied", plain("boolean"), "`status == \"applied\"` (kept for older UIs)."},
    {"status", plain("AssistantChangeStatus")},
};
constexpr Field kAssistantMessageFields[] = {
    {"id", plain("string")},       {"role", plain("MessageRole")},
    {"text", plain("string")},     {"at", plain("string")},
    {"keywords", list("string")},  {"changes", list("AssistantChange")},
    {"pending", plain("boolean")},
};
constexpr Field kAssistantThreadFields[] = {
    {"projectId", plain("string")},
    {"scope", plain("AssistantScope")},
    {"messages", list("AssistantMessage")},
};
constexpr Field kNextVersionFields[] = {
    {"editable", nullable("string")},
    {"suggested", plain("string")},
};
constexpr Field kExportFileFields[] = {
    {"fileName", plain("string")},
    {"mime", plain("string")},
    {"content", plain("string"), "Text, or base64 for binary formats (see `encoding`)."},
    {"path", nullable("string"),
     "Where the file was written (exports dir), when written by an action."},
    {"encoding", plain("FileEncoding")},
};
constexpr std::string_view kFileEncodingValues[] = {"utf8", "base64"};
constexpr std::string_view kImportFormatValues[] = {"astro", "csv"};
constexpr Field kImportAppFields[] = {
    {"name", plain("string")},
    {"appId", nullable("string")},
    {"iconUrl", nullable("string")},
};
constexpr Field kFieldChangeFields[] = {
    {"field", plain("string"),
     "`title`, `subtitle`, `keywords`, `short_description`, `description` or `promotional_text`."},
    {"from", nullable("string"),
     "Live value (None: empty or a language the app does not have yet)."},
    {"to", plain("string")},
};
constexpr Field kPublishPreviewRowFields[] = {
    {"locale", plain("string")},
    {"isNew", plain("boolean"), "The app has no listing in this language yet; publishing adds it."},
    {"changes", list("FieldChange")},
};
constexpr std::string_view kPreviewSourceValues[] = {"console", "stored"};
constexpr Field kPublishPreviewFields[] = {
    {"store", plain("Store")},
    {"source", plain("PreviewSource")},
    {"readAt", plain("string"), "RFC 3339 time of the read."},
    {"rows", list("PublishPreviewRow"),
     "Languages with at least one change (or new), in publish order."},
    {"unchanged", list("string"),
     "Languages the publish writes but that already match the live listing."},
};
constexpr Field kAppFactsViewFields[] = {
    {"id", plain("string")},
    {"releasedAt", nullable("string"), "RFC 3339 first release (App Store only)."},
    {"updatedAt", nullable("string"), "RFC 3339 release of the current version (App Store only)."},
    {"version", nullable("string")},
    {"price", nullable("string")},
    {"ratingCount", plain("number")},
    {"ratingsPerDay", nullable("number"),
     "Ratings per day since release (one decimal): how fast it gathers reviews."},
};
constexpr Field kListingChangeViewFields[] = {
    {"id", plain("string")},
    {"projectId", plain("string")},
    {"appName", plain("string")},
    {"locale", plain("string")},
    {"field", plain("string"), "`title` or `subtitle`."},
    {"from", nullable("string")},
    {"to", nullable("string")},
    {"at", plain("string"), "RFC 3339."},
    {"read", plain("boolean")},
};

constexpr Declaration kAlertsFilesDeclarations[] = {
    object("RankAlert", kRankAlertFields),
    string_union("AssistantScope", kAssistantScopeValues),
    string_union("MessageRole", kMessageRoleValues),
    string_union("AssistantChangeStatus", kAssistantChangeStatusValues),
    object("AssistantChange", kAssistantChangeFields),
    object("AssistantMessage", kAssistantMessageFields),
    object("AssistantThread", kAssistantThreadFields),
    object("NextVersion", kNextVersionFields),
    object("ExportFile", kExportFileFields),
    string_union("FileEncoding", kFileEncodingValues),
    string_union("ImportFormat", kImportFormatValues),
    object("ImportApp", kImportAppFields),
    object("FieldChange", kFieldChangeFields),
    object("PublishPreviewRow", kPublishPreviewRowFields),
    string_union("PreviewSource", kPreviewSourceValues),
    object("PublishPreview", kPublishPreviewFields),
    object("AppFactsView", kAppFactsViewFields),
    object("ListingChangeView", kListingChangeViewFields),
};

}  // namespace

std::span<const Declaration> alerts_files_declarations() {
    return kAlertsFilesDeclarations;
}

}  // namespace vorlaquin::engine::api
