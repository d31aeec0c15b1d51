#include "vorlaquin/engine/consoles/credentials.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/netkit/json_read.hpp"

namespace vorlaquin::engine {

namespace {

using storage::Connection;
using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view kLogTarget = "engine::workflows::console";

std::string compact(const OrderedJson& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The object of a stored secret, when it is one JSON object without a repeated member.
std::optional<nlohmann::json> secret_object(std::string_view text) {
    auto read = netkit::read_json_document(text, netkit::JsonReadOptions{true});
    if (!read || !read->is_object()) return std::nullopt;
    return std::move(*read);
}

const std::string* string_member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

ApiResult<std::string> read_secret_text(SecretStore& secrets, std::string_view keychain_ref) {
    auto text = VQ_TRY(secrets.get(keychain_ref));
    if (!text) return unexpected(console_not_connected_error(kSecretMissingMessage));
    return std::move(*text);
}

// "{label} ({identity})" when the account has an identity other than its label.
std::string account_name(const storage::ConsoleAccountRow& account) {
    if (account.identity && *account.identity != account.label) {
        return account.label + " (" + *account.identity + ")";
    }
    return account.label;
}

ApiError package_hint(const storage::ConsoleAccountRow& account, const std::string& package) {
    ApiError error = api_error(
        codes::console_not_connected,
        "The connected Play Console account " + account_name(account) + " doesn't include " +
            package +
            ". Google Play can't list a developer's apps, so add this package to the account.");
    error.action = ErrorAction::add_package;
    error.details = ErrorDetails{std::to_string(account.id), account.label, package};
    return error;
}

}  // namespace

std::string write_google_secret_json(std::string_view service_account_json,
                                     const std::vector<std::string>& package_names) {
    OrderedJson out = OrderedJson::object();
    out["serviceAccountJson"] = std::string(service_account_json);
    out["packageNames"] = package_names;
    return compact(out);
}

std::string write_apple_secret_json(const AppleSecret& secret) {
    OrderedJson out = OrderedJson::object();
    out["issuerId"] = secret.issuer_id;
    out["keyId"] = secret.key_id;
    out["privateKeyPem"] = secret.private_key_pem;
    return compact(out);
}

std::optional<GoogleSecret> parse_google_secret(std::string_view text) {
    const auto object = secret_object(text);
    if (!object) return std::nullopt;
    const std::string* json = string_member(*object, "serviceAccountJson");
    const auto names = object->find("packageNames");
    if (json == nullptr || names == object->end() || !names->is_array()) return std::nullopt;
    GoogleSecret secret{*json, {}};
    for (const auto& name : *names) {
        if (!name.is_string()) return std::nullopt;
        secret.package_names.push_back(name.get<std::string>());
    }
    return secret;
}

std::optional<AppleSecret> parse_apple_secret(std::string_view text) {
    const auto object = secret_object(text);
    if (!object) return std::nullopt;
    const std::string* issuer = string_member(*object, "issuerId");
    const std::string* key = string_member(*object, "keyId");
    const std::string* pem = string_member(*object, "privateKeyPem");
    if (issuer == nullptr || key == nullptr || pem == nullptr) return std::nullopt;
    return AppleSecret{*issuer, *key, *pem};
}

ApiError console_not_connected_error(std::string_view message) {
    ApiError error = api_error(codes::console_not_connected, message);
    error.action = ErrorAction::connect_console;
    return error;
}

ApiResult<GoogleSecret> read_google_secret(SecretStore& secrets, std::string_view keychain_ref) {
    const std::string text = VQ_TRY(read_secret_text(secrets, keychain_ref));
    auto secret = parse_google_secret(text);
    if (!secret) return unexpected(console_not_connected_error(kSecretUnreadableMessage));
    return std::move(*secret);
}

ApiResult<AppleSecret> read_apple_secret(SecretStore& secrets, std::string_view keychain_ref) {
    const std::string text = VQ_TRY(read_secret_text(secrets, keychain_ref));
    auto secret = parse_apple_secret(text);
    if (!secret) return unexpected(console_not_connected_error(kSecretUnreadableMessage));
    return std::move(*secret);
}

ApiResult<std::vector<storage::ConsoleAccountRow>> list_play_accounts(Engine& engine) {
    return with_db(engine, [](Connection& conn) {
        return storage::list_console_account_rows(conn, Store::google);
    });
}

ApiResult<storage::ConsoleAccountRow> project_console_account(Engine& engine,
                                                              const storage::ProjectRow& project) {
    if (project.console_account_id) {
        const std::int64_t id = *project.console_account_id;
        return with_db(engine,
                       [id](Connection& conn) { return storage::read_console_account(conn, id); });
    }
    return unexpected(find_play_account_for_package(engine, project, kConnectAccountMessage));
}

ApiError find_play_account_for_package(Engine& engine, const storage::ProjectRow& project,
                                       std::string_view message) {
    if (project.store != Store::google || project.kind != storage::ProjectKind::mine ||
        project.console_account_id || !project.store_app_id) {
        return console_not_connected_error(message);
    }
    const std::string& package = *project.store_app_id;
    auto accounts = list_play_accounts(engine);
    if (!accounts) {
        log_event(LogLevel::info, kLogTarget, "could not list Play accounts",
                  {{"error", accounts.error().message}});
        return console_not_connected_error(message);
    }
    if (accounts->empty()) return console_not_connected_error(message);
    for (const auto& account : *accounts) {
        auto secret = read_google_secret(*engine.secrets, account.keychain_ref);
        if (!secret) continue;
        for (const auto& name : secret->package_names) {
            if (name == package) return console_not_connected_error(message);
        }
    }
    return package_hint(accounts->front(), package);
}

std::string reports_bucket_key(std::int64_t account_id) {
    return "analytics.bucket." + std::to_string(account_id);
}

ApiResult<std::optional<std::string>> read_reports_bucket(Engine& engine,
                                                          std::optional<std::int64_t> account_id) {
    if (!account_id) return std::optional<std::string>{};
    const std::string key = reports_bucket_key(*account_id);
    return with_db(engine, [&](Connection& conn) { return read_setting_string(conn, key); });
}

}  // namespace vorlaquin::engine
