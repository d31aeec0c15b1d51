#include "vorlaquin/engine/commands/connections.hpp"

#include <future>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/apps.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-google/client.hpp"
#include "vorlaquin/console-google/listings.hpp"
#include "vorlaquin/console-google/token.hpp"
#include "vorlaquin/engine/commands/dispatch.hpp"
#include "vorlaquin/engine/consoles/accounts.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/engine/consoles/workflow_calls.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/engine/popularity/registry.hpp"
#include "vorlaquin/engine/wire/action.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"

namespace vorlaquin::engine {

namespace {

using console_google::PlayClient;
using storage::Connection;

constexpr std::string_view kConsoleLog = "engine::workflows::console";
constexpr std::string_view kPopularityLog = "engine::workflows::popularity";
constexpr std::string_view kPopularityErrorCode = "popularity_error";

storage::PopularitySource stored_source(PopularitySource source) {
    return static_cast<storage::PopularitySource>(static_cast<std::uint8_t>(source));
}

// A tested key: the secret to store and the identity of the account it belongs to.
struct TestedKey {
    std::string secret;
    std::string identity;
    std::optional<std::string> label;
};

ApiResult<TestedKey> test_apple_key(Engine& engine, const AppleConsoleKey& key) {
    AppleSecret secret{std::string(trim_unicode(key.issuer_id)),
                       std::string(trim_unicode(key.key_id)), key.private_key_pem.expose()};
    console_apple::AscClientOptions options;
    options.clock = engine.shared_clock();
    auto client =
        console_apple::build_asc_client(secret.issuer_id, secret.key_id, secret.private_key_pem,
                                        engine.console_clients.endpoints.asc_base_url, options);
    if (!client) return unexpected(asc_error_to_api(std::move(client).error()));
    if (auto apps = console_apple::list_asc_apps(**client); !apps) {
        return unexpected(asc_error_to_api(std::move(apps).error()));
    }
    std::string identity = secret.key_id + " \u00B7 " + secret.issuer_id;
    return TestedKey{write_apple_secret_json(secret), std::move(identity), key.label};
}

// A token first, then each package in order; the first failure ends the test.
Result<void, console_google::PlayError> probe_play_access(
    const PlayClient& client, const std::vector<std::string>& packages) {
    VQ_TRY(console_google::play_access_token(client.token_source, client.http));
    for (const auto& package : packages) VQ_TRY(console_google::check_play_access(client, package));
    return {};
}

ApiResult<TestedKey> test_play_key(Engine& engine, const GoogleServiceAccount& account) {
    std::vector<std::string> packages;
    for (const auto& name : account.package_names) push_package_if_new(packages, name);
    const std::string& json = account.service_account_json.expose();
    auto client = console_google::build_play_client(play_endpoint_overrides(engine), json);
    if (!client) return unexpected(play_error_to_api(std::move(client).error()));
    if (auto probed = probe_play_access(*client, packages); !probed) {
        return unexpected(play_error_to_api(std::move(probed).error()));
    }
    auto key = console_google::parse_service_account_key(json);
    if (!key) return unexpected(play_error_to_api(std::move(key).error()));
    return TestedKey{write_google_secret_json(json, packages), key->client_email, account.label};
}

// Overwrites the known account's secret (keeping its saved Play packages) and marks it ok.
ApiStatus reconnect_account(Engine& engine, const storage::ConsoleAccountRow& row,
                            const ConsoleCredentials& credentials, std::string secret,
                            UtcTime now) {
    if (auto merged = merge_saved_play_packages(engine, row.keychain_ref, credentials)) {
        secret = std::move(*merged);
    }
    forget_console_client(engine.console_clients, row.keychain_ref);
    VQ_TRY(engine.secrets->set(row.keychain_ref, secret));
    return mark_console_account_ok(engine, row.id, now);
}

// Stores the secret under a new reference, then the row; a row that cannot be saved takes its
// secret with it.
ApiStatus connect_new_account(Engine& engine, Store store, const TestedKey& key, UtcTime now) {
    const std::string keychain_ref = new_keychain_ref("console");
    VQ_TRY(engine.secrets->set(keychain_ref, key.secret));
    auto inserted = insert_connected_account(engine, store, key.label.value_or(key.identity),
                                             key.identity, keychain_ref, now);
    if (inserted) return {};
    if (auto removed = engine.secrets->remove(keychain_ref); !removed) {
        log_event(LogLevel::warn, kConsoleLog,
                  "could not delete console credentials after the account failed to save",
                  {{"error", removed.error().message},
                   {"store", std::string(store_wire_name(store))},
                   {"keychain_ref", keychain_ref}});
    }
    return unexpected(std::move(inserted).error());
}

ApiResult<storage::ConsoleAccountRow> read_account(Engine& engine, std::string_view account_id) {
    const std::int64_t id = VQ_TRY(parse_id("account", account_id));
    return with_db(engine,
                   [id](Connection& conn) { return storage::read_console_account(conn, id); });
}

// The test of a stored account: the client's errors end it without an outcome; the outcome is the
// first failure of the probes, or success.
ApiResult<ApiStatus> test_stored_account(Engine& engine, const storage::ConsoleAccountRow& row) {
    if (row.store == Store::google) {
        const auto account = VQ_TRY(google_console_client(engine, row.keychain_ref));
        auto probed = probe_play_access(*account.client, account.package_names);
        if (!probed) return ApiStatus(unexpected(play_error_to_api(std::move(probed).error())));
        return ApiStatus{};
    }
    const auto client = VQ_TRY(apple_console_client(engine, row.keychain_ref));
    if (auto apps = console_apple::list_asc_apps(*client); !apps) {
        return ApiStatus(unexpected(asc_error_to_api(std::move(apps).error())));
    }
    return ApiStatus{};
}

TestStatus test_status_of(const popularity::SourceHealth& health) {
    using State = popularity::SourceHealth::State;
    switch (health.state) {
        case State::untested:
            return {};
        case State::ok:
            return {TestStatus::State::ok, health.message};
        case State::refused:
        case State::failing:
            return {TestStatus::State::error, health.message};
    }
    return {};
}

// Every provider's test at the same time; the outcomes in provider order.
std::vector<TestStatus> test_providers(const popularity::PopularityProviders& providers) {
    std::vector<std::future<popularity::SourceHealth>> running;
    running.reserve(providers.size());
    for (const auto& provider : providers) {
        running.push_back(std::async(std::launch::async, [provider] { return provider->test(); }));
    }
    std::vector<TestStatus> outcomes;
    for (auto& test : running) outcomes.push_back(test_status_of(test.get()));
    return outcomes;
}

void forget_new_secret(Engine& engine, PopularitySource source, const std::string& keychain_ref) {
    if (auto removed = engine.secrets->remove(keychain_ref); !removed) {
        log_event(LogLevel::warn, kPopularityLog,
                  "could not delete popularity credentials after the account failed to save",
                  {{"error", removed.error().message},
                   {"source", std::string(wire::wire_name(source))},
                   {"keychain_ref", keychain_ref}});
    }
}

}  // namespace

HandlerResult run_command(Engine& engine, const ConsoleConnect& command) {
    const ConsoleCredentials& credentials = command.credentials;
    if (command.store != credentials.store()) {
        return unexpected(api_error_invalid_input("credentials are for the other store"));
    }
    const TestedKey key = VQ_TRY(std::visit(
        [&](const auto& given) -> ApiResult<TestedKey> {
            if constexpr (std::is_same_v<std::decay_t<decltype(given)>, AppleConsoleKey>) {
                return test_apple_key(engine, given);
            } else {
                return test_play_key(engine, given);
            }
        },
        credentials.value));
    const UtcTime now = engine.clock().now();
    const auto accounts = VQ_TRY(list_console_accounts(engine, command.store));
    if (const auto known = find_account_by_identity(accounts, key.identity)) {
        VQ_TRY(reconnect_account(engine, *known, credentials, key.secret, now));
    } else {
        VQ_TRY(connect_new_account(engine, command.store, key, now));
    }
    relink_unlinked_projects(engine, command.store);
    return changed({});
}

HandlerResult run_command(Engine& engine, const ConsoleTest& command) {
    const auto row = VQ_TRY(read_account(engine, command.account_id));
    forget_console_client(engine.console_clients, row.keychain_ref);
    const ApiStatus outcome = VQ_TRY(test_stored_account(engine, row));
    const std::string status = outcome ? std::string("ok") : "error: " + outcome.error().message;
    const UtcTime now = engine.clock().now();
    VQ_TRY(with_db(engine, [&](Connection& conn) {
        return storage::set_console_account_status(conn, row.id, status, now);
    }));
    VQ_TRY(outcome);
    return changed({});
}

HandlerResult run_command(Engine& engine, const ConsoleDisconnect& command) {
    VQ_TRY(delete_console_account(engine, command.account_id));
    return changed({});
}

HandlerResult run_command(Engine& engine, const ConsolePackagesAdd& command) {
    const auto row = VQ_TRY(read_account(engine, command.account_id));
    if (row.store != Store::google) {
        return unexpected(api_error_invalid_input(
            "Only Google Play accounts take package names. App Store Connect lists the apps of a "
            "key by itself."));
    }
    const std::string package = VQ_TRY(check_package_name(command.package_name));
    const GoogleSecret secret = VQ_TRY(read_google_secret(*engine.secrets, row.keychain_ref));
    const auto& saved = secret.package_names;
    if (std::find(saved.begin(), saved.end(), package) == saved.end()) {
        const auto account = VQ_TRY(google_console_client(engine, row.keychain_ref));
        if (auto access = console_google::check_play_access(*account.client, package); !access) {
            using K = console_google::PlayError::Kind;
            if (access.error().is(K::Forbidden) || access.error().is(K::NotFound)) {
                return unexpected(api_error(
                    codes::console_error,
                    "The service account " +
                        service_account_name(row, secret.service_account_json) + " can't open " +
                        package +
                        ". Invite it in Play Console \u203A Users and permissions with access to "
                        "this app, then add the package again."));
            }
            return unexpected(play_error_to_api(std::move(access).error()));
        }
        VQ_TRY(add_play_packages(engine, row.keychain_ref, {package}));
    }
    relink_unlinked_projects(engine, Store::google);
    return changed({});
}

HandlerResult run_command(Engine& engine, const PopularityConnect& command) {
    const PopularityCredentials& given = command.credentials;
    if (command.source != given.source()) {
        return unexpected(api_error_invalid_input("credentials are for a different source"));
    }
    if (const auto* file = std::get_if<ImportedPopularityFile>(&given.value)) {
        std::optional<std::string_view> country;
        if (file->country) country = *file->country;
        VQ_TRY(fetch_project_popularity(engine, file->file_name, file->content,
                                        file->store.value_or(Store::apple), std::nullopt, country));
        return changed({});
    }
    const PopularityCredentials credentials = VQ_TRY(resolve_sign_in_credentials(engine, given));
    const auto providers = VQ_TRY(build_popularity_provider(engine, credentials));
    const auto outcomes = test_providers(providers);
    const TestStatus outcome = outcomes.empty() ? TestStatus{} : outcomes.front();
    if (outcome.state == TestStatus::State::error) {
        ApiError error = api_error(kPopularityErrorCode, outcome.message);
        error.action = ErrorAction::replace_key;
        return unexpected(std::move(error));
    }

    const std::string keychain_ref = new_keychain_ref("popularity");
    VQ_TRY(engine.secrets->set(keychain_ref, credentials_secret_text(credentials)));
    const auto source = stored_source(command.source);
    std::string label(storage::popularity_account_name(source));
    std::optional<std::string> identity;
    if (outcome.state == TestStatus::State::ok) {
        label = outcome.message;
        identity = outcome.message;
    }
    const UtcTime now = engine.clock().now();
    auto saved = [&]() -> ApiResult<std::optional<storage::PopularityAccountRow>> {
        auto previous = VQ_TRY(with_db(engine, [&](Connection& conn) {
            return storage::read_popularity_account(conn, source);
        }));
        VQ_TRY(
            save_popularity_account(engine, source, label, identity, keychain_ref, now, outcome));
        return previous;
    }();
    if (!saved) {
        // Nothing refers to the new secret: the row kept its old reference.
        forget_new_secret(engine, command.source, keychain_ref);
        return unexpected(std::move(saved).error());
    }
    if (const auto replaced = superseded_account(*saved, keychain_ref)) {
        if (auto removed = engine.secrets->remove(replaced->keychain_ref); !removed) {
            log_event(LogLevel::warn, kPopularityLog,
                      "could not delete replaced popularity credentials from the keychain",
                      {{"error", removed.error().message},
                       {"source", std::string(wire::wire_name(command.source))},
                       {"keychain_ref", replaced->keychain_ref}});
        }
    }
    clear_google_sign_in(engine);
    VQ_TRY(load_popularity_providers(engine));
    return changed({});
}

HandlerResult run_command(Engine& engine, const PopularityDisconnect& command) {
    VQ_TRY(disconnect_popularity_source(engine, command.source));
    return changed({});
}

HandlerResult run_command(Engine& engine, const AnalyticsRefresh& command) {
    return changed({VQ_TRY(sync_store_analytics(engine, command.project_id))});
}

HandlerResult run_command(Engine& engine, const AnalyticsConnect& command) {
    return changed({VQ_TRY(connect_reports_bucket(engine, command.project_id, command.bucket))});
}

HandlerResult dispatch_connection_action(Engine& engine, const Action& action) {
    const ActionPayload& p = action.value;
    switch (action.kind()) {
        case ActionKind::console_connect:
            return run_command(engine, std::get<ConsoleConnect>(p));
        case ActionKind::console_test:
            return run_command(engine, std::get<ConsoleTest>(p));
        case ActionKind::console_disconnect:
            return run_command(engine, std::get<ConsoleDisconnect>(p));
        case ActionKind::console_packages_add:
            return run_command(engine, std::get<ConsolePackagesAdd>(p));
        case ActionKind::popularity_connect:
            return run_command(engine, std::get<PopularityConnect>(p));
        case ActionKind::popularity_disconnect:
            return run_command(engine, std::get<PopularityDisconnect>(p));
        case ActionKind::analytics_refresh:
            return run_command(engine, std::get<AnalyticsRefresh>(p));
        case ActionKind::analytics_connect:
            return run_command(engine, std::get<AnalyticsConnect>(p));
        default:
            return unexpected(wrong_handler_error(action.kind()));
    }
}

}  // namespace vorlaquin::engine
