// Declarations of the market catalogue entry, the store app summary, a locale's listing copy,
// the MCP status of the AI clients and of the HTTP server, feedback and the API error.
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kMarketInfoFields[] = {
    {"store", plain("Store")},
    {"country", plain("string")},
    {"name", plain("string")},
    {"region", literal("\"europe\" | \"americas\" | \"asia_pacific\" | \"middle_east_africa\""),
     "Picker group."},
    {"appleStorefrontId", nullable("number")},
    {"appleLanguageId", nullable("number")},
    {"searchLanguage", plain("string")},
    {"listingLocales", list("string")},
    {"englishSearch", plain("boolean")},
    {"keywordLocale", nullable("string"),
     "Set when App Store Connect has no listing locale for the search\n"
     "language: keywords, suggestions and Studio drafts use this indexed\n"
     "listing locale (e.g. \"en-GB\") instead."},
    {"featured", plain("boolean")},
    {"populationM", nullable("number")},
    {"smartphoneUsersM", nullable("number")},
    {"platformSharePct", nullable("number"),
     "Share of smartphones on this store's platform, in percent."},
    {"gdpPppPerCapita", nullable("number")},
    {"accessPct", plain("number"), "Share of people who can buy in this store, in percent."},
    {"accessNote", nullable("string")},
    {"potential", plain("number"),
     "0..=10 market potential (rud-eduv `market_potential`, US = 10)."},
};
constexpr Field kAppSummaryFields[] = {
    {"store", plain("Store")},
    {"id", plain("string")},
    {"name", plain("string")},
    {"subtitle", nullable("string")},
    {"developer", nullable("string")},
    {"iconUrl", nullable("string")},
    {"storeUrl", nullable("string")},
    {"genre", nullable("string")},
    {"ratingCount", big()},
    {"rating", nullable("number")},
    {"installs", nullable_big()},
};
constexpr Field kListingFields[] = {
    {"locale", plain("string")},
    {"title", nullable("string")},
    {"subtitle", nullable("string")},
    {"keywords", nullable("string")},
    {"shortDescription", nullable("string")},
    {"description", nullable("string")},
    {"promotionalText", nullable("string")},
};
constexpr std::string_view kMcpClientIdValues[] = {"claude_code", "codex",          "opencode",
                                                   "cursor",      "claude_desktop", "windsurf"};
constexpr Field kMcpClientStatusFields[] = {
    {"id", plain("McpClientId")},
    {"name", plain("string")},
    {"detected", plain("boolean")},
    {"installed", plain("boolean")},
    {"stale", plain("boolean"),
     "Installed, but pointing at a moved / reinstalled / missing bridge:\n"
     "`mcp.install` again to update it."},
};
constexpr Field kMcpHttpStatusFields[] = {
    {"enabled", plain("boolean")},
    {"running", plain("boolean")},
    {"port", nullable("number"), "Port the server listens on (while running)."},
    {"fixedPort", nullable("number"), "The fixed port the owner chose; `None` = automatic."},
    {"url", nullable("string"), "`http://127.0.0.1:<port>/mcp` while running."},
    {"token", nullable("string"), "Bearer token clients send (while enabled)."},
    {"error", nullable("string"), "Why the server is not running although enabled."},
};
constexpr std::string_view kFeedbackKindValues[] = {"bug", "idea"};
constexpr Field kFeedbackFields[] = {
    {"kind", plain("FeedbackKind")},
    {"message", plain("string")},
    {"email", nullable("string")},
    {"screenshot", nullable("string"), "Data URL / base64 PNG."},
    {"diagnostics", nullable("string"),
     "App state summary built by the engine when the user agrees (redacted);\n"
     "the desktop host appends its recent log before upload."},
};
constexpr std::string_view kErrorActionValues[] = {"setup_ai", "connect_console", "replace_key",
                                                   "add_package"};
constexpr Field kPackageFixFields[] = {
    {"accountId", plain("string")},
    {"account", plain("string"), "The account's label (its service-account email unless renamed)."},
    {"packageName", plain("string")},
};
constexpr Field kApiErrorFields[] = {
    {"code", plain("string")},
    {"message", plain("string")},
    optional_field("action", plain("ErrorAction")),
    optional_field("details", plain("PackageFix")),
};

constexpr Declaration kMarketAndAppDeclarations[] = {
    object("MarketInfo", kMarketInfoFields),
    object("AppSummary", kAppSummaryFields),
    object("Listing", kListingFields),
    string_union("McpClientId", kMcpClientIdValues),
    object("McpClientStatus", kMcpClientStatusFields),
    object("McpHttpStatus", kMcpHttpStatusFields),
    string_union("FeedbackKind", kFeedbackKindValues),
    object("Feedback", kFeedbackFields),
    string_union("ErrorAction", kErrorActionValues),
    object("PackageFix", kPackageFixFields),
    object("ApiError", kApiErrorFields),
};

}  // namespace

std::span<const Declaration> market_and_app_declarations() {
    return kMarketAndAppDeclarations;
}

}  // namespace vorlaquin::engine::api
