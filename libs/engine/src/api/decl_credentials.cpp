// Declarations of the credentials that connect a developer console or a popularity source (field
// names only; no secret passes through the declaration text).
#include "api/tables.hpp"

namespace vorlaquin::engine::api {
namespace {

constexpr Field kAppleConsoleKeyFields[] = {
    {"keyId", plain("string")},
    {"issuerId", plain("string")},
    {"privateKeyPem", plain("string")},
    optional_field("label", plain("string")),
};
constexpr Field kGoogleConsoleKeyFields[] = {
    {"serviceAccountJson", plain("string")},
    {"packageNames", list("string")},
    optional_field("label", plain("string")),
};
constexpr Variant kConsoleCredentialsVariants[] = {{"apple", kAppleConsoleKeyFields},
                                                   {"google", kGoogleConsoleKeyFields}};
constexpr Field kAppleAdsKeyFields[] = {
    {"clientId", plain("string")},
    {"teamId", plain("string")},
    {"keyId", plain("string")},
    {"privateKeyPem", plain("string")},
    optional_field("orgId", plain("string"),
                   "Apple Ads account (org) id; optional when only one is visible."),
};
constexpr Field kGoogleAdsPlannerFields[] = {
    optional_field("developerToken", plain("string"),
                   "Legacy: Google retired developer tokens on 2026-09-09; access now\n"
                   "comes from the OAuth client's Google Cloud project. Sent when given."),
    {"customerId", plain("string")},
    optional_field("refreshToken", plain("string"),
                   "Empty with `fromSignIn` (the engine holds the signed-in token)."),
    optional_field("oauthClientId", plain("string"),
                   "Extension: OAuth installed-app client used to refresh the token."),
    optional_field("oauthClientSecret", plain("string")),
    optional_field("loginCustomerId", plain("string")),
    optional_field("fromSignIn", plain("boolean"),
                   "Use the Google sign-in just finished in the app\n"
                   "(`google_ads_sign_in`) for the OAuth client and refresh token."),
};
constexpr Field kImportedPopularityFields[] = {
    {"fileName", plain("string")},
    {"content", plain("string")},
    optional_field("store", plain("Store"),
                   "Extension: store the export describes (default apple)."),
    optional_field("country", plain("string"),
                   "Country (ISO alpha-2) for files without a country column, such\n"
                   "as a Google Ads Keyword Planner download."),
};
constexpr Variant kPopularityCredentialsVariants[] = {
    {"apple_ads", kAppleAdsKeyFields},
    {"google_ads_planner", kGoogleAdsPlannerFields},
    {"imported", kImportedPopularityFields}};

constexpr Declaration kCredentialsDeclarations[] = {
    tagged_union("ConsoleCredentials", "store", kConsoleCredentialsVariants),
    tagged_union("PopularityCredentials", "source", kPopularityCredentialsVariants),
};

}  // namespace

std::span<const Declaration> credentials_declarations() {
    return kCredentialsDeclarations;
}

}  // namespace vorlaquin::engine::api
