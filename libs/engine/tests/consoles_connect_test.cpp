// The console account commands through the command entry: connect, test, disconnect and adding
// Play packages, against fake consoles on 127.0.0.1.
#include <gtest/gtest.h>

#include "consoles_test_support.hpp"
#include "vorlaquin/engine/commands/connections.hpp"
#include "vorlaquin/engine/consoles/accounts.hpp"
#include "vorlaquin/engine/consoles/console_clients.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

using Json = nlohmann::json;

Json connect_play_action(const std::vector<std::string>& packages,
                         std::optional<std::string> label = std::nullopt) {
    Json credentials = {{"store", "google"},
                        {"serviceAccountJson", console_play_key()},
                        {"packageNames", packages}};
    if (label) credentials["label"] = *label;
    return {{"type", "console.connect"}, {"store", "google"}, {"credentials", credentials}};
}

Json connect_asc_action(const std::string& key_id, const std::string& issuer) {
    return {{"type", "console.connect"},
            {"store", "apple"},
            {"credentials",
             {{"store", "apple"},
              {"keyId", key_id},
              {"issuerId", issuer},
              {"privateKeyPem", console_asc_pem()}}}};
}

std::string connect_error_text(const ApiStatus& status) {
    return status ? "<ok>" : status.error().code + ": " + status.error().message;
}

class ConsoleConnectTest : public ConsolesFixture {
  protected:
    void SetUp() override {
        ConsolesFixture::SetUp();
        asc_.set_default("GET", "/v1/apps", testkit::fake_json(R"({"data":[]})"));
    }
};

TEST_F(ConsoleConnectTest, APlayKeyIsProbedThenItsSecretWrittenAndItsRowInserted) {
    play_.allow("com.a.one");
    const auto other = add_app(Store::google, "com.a.one");
    add_app(Store::apple, "123");
    auto rx = engine_->subscribe();
    ASSERT_EQ(connect_error_text(run(connect_play_action({" com.a.one ", "", "com.a.one"}))),
              "<ok>");

    EXPECT_EQ(play_.token_requests(), 1u);
    EXPECT_EQ(play_.opened("com.a.one"), 1u);
    const auto rows = accounts();
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows.front();
    EXPECT_EQ(row.store, Store::google);
    EXPECT_EQ(row.identity, kConsoleClientEmail);
    EXPECT_EQ(row.label, kConsoleClientEmail);
    EXPECT_EQ(row.status, "ok");
    EXPECT_EQ(row.last_tested_at, clock_->now());
    EXPECT_EQ(row.keychain_ref.size(), std::string("console.").size() + 24);
    EXPECT_TRUE(row.keychain_ref.starts_with("console."));
    EXPECT_EQ(keys_->secret(row.keychain_ref), R"({"serviceAccountJson":)" +
                                                   Json(console_play_key()).dump() +
                                                   R"(,"packageNames":["com.a.one"]})");
    // Unlinked own Play projects are offered to the console sync; others are left alone.
    EXPECT_EQ(synced(), std::vector<std::int64_t>{other});
    const auto events = drain(rx);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<StateChanged>(events[0]), StateChanged{});
}

TEST_F(ConsoleConnectTest, ReconnectingAPlayKeyKeepsTheAccountAndAddsItsNewPackagesInOrder) {
    for (const auto* package : {"com.a.one", "com.a.two", "com.a.three"}) play_.allow(package);
    ASSERT_TRUE(run(connect_play_action({"com.a.one"}, "Publisher")));
    const auto first = accounts().at(0);
    clock_->advance(std::chrono::minutes(5));

    ASSERT_EQ(connect_error_text(run(connect_play_action({" com.a.two ", "com.a.three"}))), "<ok>");
    const auto rows = accounts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, first.id);
    EXPECT_EQ(rows[0].keychain_ref, first.keychain_ref);
    EXPECT_EQ(rows[0].label, "Publisher");
    EXPECT_EQ(rows[0].last_tested_at, clock_->now());
    const auto secret = parse_google_secret(*keys_->secret(first.keychain_ref));
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->package_names,
              (std::vector<std::string>{"com.a.one", "com.a.two", "com.a.three"}));
}

TEST_F(ConsoleConnectTest, AnAppStoreKeyIsNamedByItsKeyAndIssuerAndReconnectedByThem) {
    ASSERT_EQ(connect_error_text(run(connect_asc_action(kConsoleKeyId, kConsoleIssuer))), "<ok>");
    ASSERT_EQ(connect_error_text(
                  run(connect_asc_action(std::string(" ") + kConsoleKeyId + " ", kConsoleIssuer))),
              "<ok>");
    const auto rows = accounts();
    ASSERT_EQ(rows.size(), 1u);
    const std::string identity = std::string(kConsoleKeyId) + " \u00B7 " + kConsoleIssuer;
    EXPECT_EQ(rows[0].identity, identity);
    EXPECT_EQ(rows[0].label, identity);
    EXPECT_EQ(keys_->secret(rows[0].keychain_ref),
              R"({"issuerId":")" + std::string(kConsoleIssuer) + R"(","keyId":")" + kConsoleKeyId +
                  R"(","privateKeyPem":)" + Json(console_asc_pem()).dump() + "}");
    EXPECT_EQ(asc_.requests_to("/v1/apps").size(), 2u);
}

TEST_F(ConsoleConnectTest, NothingIsKeptWhenTheTestOrTheStoresRefuse) {
    play_.allow("com.a.one");
    const auto store_mismatch = connect_play_action({"com.a.one"});
    Json mismatch = store_mismatch;
    mismatch["store"] = "apple";
    EXPECT_EQ(connect_error_text(run(mismatch)),
              "invalid_input: credentials are for the other store");

    play_.deny("com.a.two");
    EXPECT_EQ(connect_error_text(run(connect_play_action({"com.a.one", "com.a.two"})))
                  .rfind("console_error: Google Play denied access (403): The caller does not have "
                         "permission.",
                         0),
              0u);

    // The keychain refuses: no row, since the secret comes first.
    keys_->fail_writes = true;
    EXPECT_EQ(connect_error_text(run(connect_play_action({"com.a.one"}))),
              "secret_store_error: keychain error: secure storage error: write refused");
    keys_->fail_writes = false;
    EXPECT_TRUE(accounts().empty());
    EXPECT_TRUE(keys_->keys().empty());
}

TEST_F(ConsoleConnectTest, AnAccountThatCannotBeSavedTakesItsNewSecretWithIt) {
    play_.allow("com.a.one");
    const struct {
        std::string trigger;
        bool erase_fails;
    } cases[] = {
        {"CREATE TRIGGER refuse BEFORE INSERT ON console_accounts BEGIN SELECT RAISE(ABORT, "
         "'refused'); END;",
         false},
        // The status write fails after the insert: the insert goes back with it.
        {"CREATE TRIGGER refuse BEFORE UPDATE ON console_accounts BEGIN SELECT RAISE(ABORT, "
         "'refused'); END;",
         false},
        {"CREATE TRIGGER refuse BEFORE INSERT ON console_accounts BEGIN SELECT RAISE(ABORT, "
         "'refused'); END;",
         true},
    };
    for (const auto& c : cases) {
        execute_sql(c.trigger);
        keys_->fail_erases = c.erase_fails;
        testkit::LogCapture logs;
        const auto outcome = run(connect_play_action({"com.a.one"}));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().code, "conflict");
        EXPECT_TRUE(accounts().empty());
        const auto warnings = logs.with_message(
            "could not delete console credentials after the account failed to save");
        ASSERT_EQ(warnings.size(), c.erase_fails ? 1u : 0u);
        if (c.erase_fails) {
            EXPECT_EQ(*warnings[0].field("store"), "google");
            const std::string ref = *warnings[0].field("keychain_ref");
            keys_->fail_erases = false;
            EXPECT_EQ(keys_->keys(), std::set<std::string>{ref});
            EXPECT_TRUE(keys_->erase(ref));
        }
        EXPECT_TRUE(keys_->keys().empty());
        execute_sql("DROP TRIGGER refuse;");
    }
}

TEST_F(ConsoleConnectTest, ATestRecordsTheFirstFailureAndStopsThere) {
    play_.allow("com.a.one");
    play_.deny("com.a.two");
    play_.allow("com.a.three");
    const auto id =
        add_play_account("Play", "console.aaaa", {"com.a.one", "com.a.two", "com.a.three"});
    clock_->advance(std::chrono::hours(1));

    const auto outcome = run({{"type", "console.test"}, {"accountId", std::to_string(id)}});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().code, "console_error");
    EXPECT_EQ(outcome.error().action, ErrorAction::replace_key);
    EXPECT_TRUE(outcome.error().message.starts_with(
        "Google Play denied access (403): The caller does not have permission. "));
    const auto row = account(id);
    EXPECT_EQ(row.status, "error: " + outcome.error().message);
    EXPECT_EQ(row.last_tested_at, clock_->now());
    EXPECT_EQ(play_.opened("com.a.one"), 1u);
    EXPECT_EQ(play_.opened("com.a.two"), 1u);
    EXPECT_EQ(play_.opened("com.a.three"), 0u);

    play_.allow("com.a.two");
    ASSERT_EQ(
        connect_error_text(run({{"type", "console.test"}, {"accountId", std::to_string(id)}})),
        "<ok>");
    EXPECT_EQ(account(id).status, "ok");
}

TEST_F(ConsoleConnectTest, ATestWithoutItsSecretOrWithABadIdWritesNoStatus) {
    const auto id = add_account(Store::google, "Play", kConsoleClientEmail, "console.gone");
    const struct {
        std::string account_id;
        std::string want;
    } cases[] = {
        {std::to_string(id),
         "console_not_connected: Console credentials are missing from the keychain. Reconnect "
         "the account."},
        {"seven", "invalid_input: invalid account id \"seven\""},
        {"99", "not_found: console account 99 not found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connect_error_text(run({{"type", "console.test"}, {"accountId", c.account_id}})),
                  c.want);
    }
    EXPECT_EQ(account(id).status, std::nullopt);
}

TEST_F(ConsoleConnectTest, PackagesAreAddedOnlyToPlayAccountsThatCanOpenThem) {
    const auto apple = add_account(Store::apple, "Key", "K · I", "console.apple");
    const auto play = add_play_account("Play", "console.play", {"com.a.one"});
    const auto unlinked = add_app(Store::google, "com.a.two");
    const auto add = [&](std::int64_t id, const std::string& name) {
        return connect_error_text(run({{"type", "console.packages.add"},
                                       {"accountId", std::to_string(id)},
                                       {"packageName", name}}));
    };
    EXPECT_EQ(add(apple, "not a package"),
              "invalid_input: Only Google Play accounts take package names. App Store Connect "
              "lists the apps of a key by itself.");
    EXPECT_EQ(add(play, " example "),
              "invalid_input: \"example\" isn't a package name. Use the id from the app's Play "
              "Store link, like com.example.app.");

    // Already saved: no request, no write, but the relink still runs.
    EXPECT_EQ(add(play, " com.a.one "), "<ok>");
    EXPECT_EQ(play_.server.request_count(), 0u);
    EXPECT_EQ(synced(), std::vector<std::int64_t>{unlinked});

    play_.deny("com.a.two");
    EXPECT_EQ(add(play, "com.a.two"),
              std::string("console_error: The service account ") + kConsoleClientEmail +
                  " can't open com.a.two. Invite it in Play Console \u203A Users and permissions "
                  "with access to this app, then add the package again.");
    play_.allow("com.a.two");
    EXPECT_EQ(add(play, "com.a.two"), "<ok>");
    EXPECT_EQ(parse_google_secret(*keys_->secret("console.play"))->package_names,
              (std::vector<std::string>{"com.a.one", "com.a.two"}));
}

TEST_F(ConsoleConnectTest, DisconnectingRemovesRowSecretAndClientsAndUnlinksProjects) {
    play_.allow("com.a.one");
    const auto id = add_play_account("Play", "console.play", {"com.a.one"});
    const auto linked = add_app(Store::google, "com.a.one", storage::ProjectKind::mine, id);
    ASSERT_TRUE(google_console_client(*engine_, "console.play"));
    EXPECT_EQ(connect_error_text(run({{"type", "console.disconnect"}, {"accountId", "99"}})),
              "not_found: console account 99 not found");
    EXPECT_TRUE(keys_->secret("console.play"));

    ASSERT_EQ(connect_error_text(
                  run({{"type", "console.disconnect"}, {"accountId", std::to_string(id)}})),
              "<ok>");
    EXPECT_TRUE(accounts().empty());
    EXPECT_EQ(keys_->secret("console.play"), std::nullopt);
    EXPECT_EQ(project_row(linked).console_account_id, std::nullopt);
    EXPECT_TRUE(engine_->console_clients.play_clients.with([](auto& m) { return m.empty(); }));
}

TEST_F(ConsoleConnectTest, RelinkingGoesOnPastAProjectThatFails) {
    play_.allow("com.a.one");
    const auto first = add_app(Store::google, "com.a.first");
    const auto second = add_app(Store::google, "com.a.second");
    add_app(Store::google, "com.a.rival", storage::ProjectKind::competitor);
    add_app(Store::google, std::nullopt, storage::ProjectKind::brainstorm);
    failing_sync_ = first;
    testkit::LogCapture logs;
    ASSERT_TRUE(run(connect_play_action({"com.a.one"})));
    EXPECT_EQ(synced(), (std::vector<std::int64_t>{first, second}));
    const auto warnings = logs.with_message("could not link the app to the new console account");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(*warnings[0].field("project"), std::to_string(first));
    EXPECT_EQ(*warnings[0].field("error"), "sync broke");
}

TEST_F(ConsoleConnectTest, KeysAndSecretsNeverReachALogAnErrorOrAnEvent) {
    play_.allow("com.a.one");
    play_.deny("com.a.two");
    const std::string pem = console_play_pem();
    // A line of the key body, long enough to be unmistakable.
    const std::string key_line = pem.substr(pem.find('\n') + 1, 60);
    const std::string asc_line = console_asc_pem().substr(console_asc_pem().find('\n') + 1, 40);
    auto rx = engine_->subscribe();
    testkit::LogCapture logs;
    std::vector<std::string> answers;
    answers.push_back(connect_error_text(run(connect_play_action({"com.a.one"}))));
    answers.push_back(connect_error_text(run(connect_play_action({"com.a.two"}))));
    answers.push_back(connect_error_text(run(connect_asc_action("bad", kConsoleIssuer))));
    answers.push_back(connect_error_text(
        run({{"type", "console.test"}, {"accountId", std::to_string(accounts().at(0).id)}})));
    keys_->fail_erases = true;
    execute_sql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON console_accounts BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END;");
    answers.push_back(connect_error_text(run(connect_asc_action(kConsoleKeyId, kConsoleIssuer))));
    const auto leaks = [&](const std::string& text) {
        return text.find(key_line) != std::string::npos ||
               text.find(asc_line) != std::string::npos || text.find("tok-1") != std::string::npos;
    };
    for (const auto& answer : answers) EXPECT_FALSE(leaks(answer)) << answer;
    EXPECT_FALSE(logs.events().empty());
    for (const auto& event : logs.events()) {
        EXPECT_FALSE(leaks(log_line_text(event))) << log_line_text(event);
    }
    for (const auto& row : accounts()) {
        EXPECT_FALSE(leaks(row.label + row.identity.value_or("") + row.keychain_ref +
                           row.status.value_or("")));
    }
    EXPECT_EQ(drain(rx).size(), 2u);  // the connect and the test that succeeded
}

TEST_F(ConsoleConnectTest, OtherCommandsReachingTheConnectionsHandlerAreRefused) {
    const auto action = read_window_action(
        Json{{"type", "project.add"}, {"store", "apple"}, {"appIdOrUrl", "1"}, {"kind", "mine"}});
    ASSERT_TRUE(action);
    const auto got = dispatch_connection_action(*engine_, *action);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), internal_error("project.add reached the wrong dispatch handler"));
}

}  // namespace
}  // namespace vorlaquin::engine::testing
