// Console and popularity credentials, as `console.connect` and `popularity.connect` carry them and
// as the secret store keeps them.
//
// Both are tagged records: the tag member (`store` / `source`) may stand anywhere in the object,
// or come first in the array form, and names the variant by word or by index. Keys are read in
// document order; a repeated key is refused.
//
// Secrets (private keys, tokens, client secrets, the service-account file) are SecretText. No
// reading error quotes a value found inside credentials: errors name the JSON kind only
// ("invalid type: integer, expected a string"), so a secret sent in the wrong place never reaches a
// reply or a log. `write` masks secrets; `credentials_secret_text` is the one writer that puts them
// in clear, for the secret store.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/engine/wire/secret.hpp"

namespace vorlaquin::engine {

struct AppleAdsCredentials {
    std::string client_id;
    std::string team_id;
    std::string key_id;
    wire::SecretText private_key_pem;
    std::optional<std::string> org_id;
    friend bool operator==(const AppleAdsCredentials&, const AppleAdsCredentials&) = default;
};

struct GoogleAdsPlannerCredentials {
    wire::SecretText developer_token;
    std::string customer_id;
    wire::SecretText refresh_token;  // empty when from_sign_in: the engine holds the token
    std::string oauth_client_id;
    wire::SecretText oauth_client_secret;
    std::optional<std::string> login_customer_id;
    bool from_sign_in = false;
    friend bool operator==(const GoogleAdsPlannerCredentials&,
                           const GoogleAdsPlannerCredentials&) = default;
};

struct ImportedPopularityFile {
    std::string file_name;
    std::string content;
    std::optional<Store> store;  // none: apple
    std::optional<std::string> country;
    friend bool operator==(const ImportedPopularityFile&, const ImportedPopularityFile&) = default;
};

// Alternatives in PopularitySource order.
struct PopularityCredentials {
    std::variant<AppleAdsCredentials, GoogleAdsPlannerCredentials, ImportedPopularityFile> value;
    PopularitySource source() const { return static_cast<PopularitySource>(value.index()); }
    friend bool operator==(const PopularityCredentials&, const PopularityCredentials&) = default;
};

struct AppleConsoleKey {
    std::string key_id;
    std::string issuer_id;
    wire::SecretText private_key_pem;
    std::optional<std::string> label;
    friend bool operator==(const AppleConsoleKey&, const AppleConsoleKey&) = default;
};

struct GoogleServiceAccount {
    wire::SecretText service_account_json;
    std::vector<std::string> package_names;
    std::optional<std::string> label;
    friend bool operator==(const GoogleServiceAccount&, const GoogleServiceAccount&) = default;
};

// Alternatives in Store order.
struct ConsoleCredentials {
    std::variant<AppleConsoleKey, GoogleServiceAccount> value;
    Store store() const { return static_cast<Store>(value.index()); }
    friend bool operator==(const ConsoleCredentials&, const ConsoleCredentials&) = default;
};

wire::Status read(const wire::Reader& r, PopularityCredentials& out);
wire::Status read(const wire::Reader& r, ConsoleCredentials& out);
// Tag member first, then the variant's fields; secrets as the mask.
wire::Value write(const PopularityCredentials& credentials);
wire::Value write(const ConsoleCredentials& credentials);

// The stored form for the secret store: as `write`, with the secrets in clear. Reads back with
// `read`.
std::string credentials_secret_text(const PopularityCredentials& credentials);
std::string credentials_secret_text(const ConsoleCredentials& credentials);

// Key matching of one variant's fields (declaration order), shared with the stored form's reader.
std::optional<std::size_t> popularity_credentials_field(PopularitySource source,
                                                        std::string_view key);

}  // namespace vorlaquin::engine
