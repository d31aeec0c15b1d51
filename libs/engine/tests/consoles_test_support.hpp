// Shared pieces of the console connection tests: a fake Google Play (token endpoint and Android
// Publisher) and a fake App Store Connect on 127.0.0.1 that the engine's endpoints point at, a
// keychain whose writes and deletes a test can make fail, service-account and API keys as the
// consoles issue them, and an engine fixture with the connection workflows it records.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands_test_support.hpp"
#include "vorlaquin/engine/commands/entry.hpp"
#include "vorlaquin/engine/consoles/credentials.hpp"
#include "vorlaquin/storage/console_accounts.hpp"
#include "vorlaquin/storage/projects.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::engine::testing {

inline constexpr const char* kConsoleClientEmail = "publisher@vq-test.iam.gserviceaccount.com";
inline constexpr const char* kConsoleIssuer = "57246542-96fe-1a63-e053-0824d011072a";
inline constexpr const char* kConsoleKeyId = "ABC123DEF4";
inline const std::string kPublisherPath = "/androidpublisher/v3/";

inline std::string console_play_pem() {
    return testkit::read_source_file("libs/console-google/tests/data/play_rsa_pkcs8.pem");
}
inline std::string console_asc_pem() {
    return testkit::read_source_file("libs/netkit/tests/data/p256_pkcs8.pem");
}

// A service-account key file as Google issues it.
inline std::string console_play_key(const std::string& email = kConsoleClientEmail) {
    return nlohmann::json{{"type", "service_account"},  {"project_id", "vq-test"},
                          {"private_key_id", "abc123"}, {"private_key", console_play_pem()},
                          {"client_email", email},      {"client_id", "1"}}
        .dump();
}

// A keychain over MemoryKeychain whose writes or deletes fail while the test says so.
class FlakyKeychain final : public KeychainBackend {
  public:
    Result<std::optional<std::string>, std::string> read(std::string_view key) override {
        return items.read(key);
    }
    Result<void, std::string> write(std::string_view key, std::string_view bytes) override {
        if (fail_writes) return unexpected(std::string("secure storage error: write refused"));
        std::lock_guard lock(mutex_);
        keys_.emplace(key);
        return items.write(key, bytes);
    }
    Result<void, std::string> erase(std::string_view key) override {
        if (fail_erases) return unexpected(std::string("secure storage error: delete refused"));
        std::lock_guard lock(mutex_);
        keys_.erase(std::string(key));
        return items.erase(key);
    }
    std::optional<std::string> secret(std::string_view key) {
        auto got = items.read(key);
        return got ? *got : std::nullopt;
    }
    // The keys written through this keychain and not deleted since.
    std::set<std::string> keys() const {
        std::lock_guard lock(mutex_);
        return keys_;
    }

    MemoryKeychain items;
    std::atomic<bool> fail_writes{false};
    std::atomic<bool> fail_erases{false};

  private:
    mutable std::mutex mutex_;
    std::set<std::string> keys_;
};

// Google's token endpoint and the Android Publisher API, with packages the key may or may not
// open.
struct FakePlayConsole {
    testkit::FakeHttpServer server;

    FakePlayConsole() {
        server.set_default("POST", "/token",
                           testkit::fake_json(R"({"access_token":"tok-1","expires_in":3600})"));
    }
    std::string edits_path(const std::string& package) const {
        return kPublisherPath + "applications/" + package + "/edits";
    }
    void allow(const std::string& package) {
        const std::string edit = edits_path(package) + "/e1";
        server.set_default("POST", edits_path(package), testkit::fake_json(R"({"id":"e1"})"));
        server.set_default("GET", edit + "/details",
                           testkit::fake_json(R"({"defaultLanguage":"en-US"})"));
        server.set_default(
            "GET", edit + "/listings",
            testkit::fake_json(R"({"listings":[{"language":"en-US","title":"A"}]})"));
        server.set_default("DELETE", edit, testkit::fake_json("{}"));
    }
    void deny(const std::string& package) {
        server.set_default(
            "POST", edits_path(package),
            testkit::fake_json(R"({"error":{"message":"The caller does not have permission"}})",
                               403));
    }
    std::size_t opened(const std::string& package) const {
        return server.requests_to(edits_path(package)).size();
    }
    std::size_t token_requests() const { return server.requests_to("/token").size(); }
};

class ConsolesFixture : public CommandFixture {
  protected:
    void configure(EngineConfig& config) override {
        CommandFixture::configure(config);
        config.secrets = std::make_shared<KeychainSecretStore>(keys_);
        config.endpoints.play_base_url = play_.server.base_url() + kPublisherPath;
        config.endpoints.google_token_url = play_.server.base_url() + "/token";
        config.endpoints.play_storage_url = play_.server.base_url() + "/";
        config.endpoints.asc_base_url = asc_.base_url();
        config.connection_workflows.sync_project_console = [this](Engine&,
                                                                  const storage::ProjectRow& p) {
            std::lock_guard lock(synced_mutex_);
            synced_.push_back(p.id);
            if (p.id == failing_sync_) return ApiStatus(unexpected(internal_error("sync broke")));
            return ApiStatus{};
        };
        extend(config);
    }
    virtual void extend(EngineConfig&) {}

    // A command through the command entry, as the window sends it.
    ApiStatus run(const nlohmann::json& action) {
        auto read = read_window_action(action);
        if (!read) return unexpected(read.error());
        return run_action(*engine_, *read, CommandOrigin::app);
    }

    std::int64_t add_account(Store store, const std::string& label,
                             std::optional<std::string> identity, const std::string& keychain_ref,
                             std::optional<std::string> secret = std::nullopt) {
        if (secret) EXPECT_TRUE(keys_->write(keychain_ref, *secret));
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            const storage::NewAccount account{label, keychain_ref, std::move(identity)};
            return VQ_TRY(storage::insert_console_account(conn, store, account, clock_->now())).id;
        });
    }
    std::int64_t add_play_account(const std::string& label, const std::string& keychain_ref,
                                  const std::vector<std::string>& packages) {
        return add_account(Store::google, label, kConsoleClientEmail, keychain_ref,
                           write_google_secret_json(console_play_key(), packages));
    }
    storage::ConsoleAccountRow account(std::int64_t id) {
        return db(
            [&](storage::Connection& conn) { return storage::read_console_account(conn, id); });
    }
    std::vector<storage::ConsoleAccountRow> accounts() {
        return db([](storage::Connection& conn) {
            return storage::list_console_account_rows(conn, std::nullopt);
        });
    }
    std::int64_t add_app(Store store, std::optional<std::string> app_id,
                         storage::ProjectKind kind = storage::ProjectKind::mine,
                         std::optional<std::int64_t> account_id = std::nullopt) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            auto row = storage::new_project_row(store, kind, "App", "us");
            row.store_app_id = std::move(app_id);
            row.console_account_id = account_id;
            return VQ_TRY(storage::insert_project(conn, row, clock_->now())).id;
        });
    }
    storage::ProjectRow project_row(std::int64_t id) {
        return db([&](storage::Connection& conn) { return storage::read_project(conn, id); });
    }
    void execute_sql(const std::string& sql) {
        db([&](storage::Connection& conn) { return conn.execute_batch(sql); });
    }
    std::vector<std::int64_t> synced() {
        std::lock_guard lock(synced_mutex_);
        return synced_;
    }

    FakePlayConsole play_;
    testkit::FakeHttpServer asc_;
    std::shared_ptr<FlakyKeychain> keys_ = std::make_shared<FlakyKeychain>();
    std::int64_t failing_sync_ = 0;

  private:
    std::mutex synced_mutex_;
    std::vector<std::int64_t> synced_;
};

}  // namespace vorlaquin::engine::testing
