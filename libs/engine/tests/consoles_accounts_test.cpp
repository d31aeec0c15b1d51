// Console secrets and account resolution, the reports-bucket command and the accounts view.
#include <gtest/gtest.h>

#include "consoles_test_support.hpp"
#include "vorlaquin/engine/consoles/accounts.hpp"
#include "vorlaquin/engine/consoles/accounts_view.hpp"
#include "vorlaquin/engine/scheduler_helpers.hpp"
#include "vorlaquin/storage/console_reports.hpp"
#include "vorlaquin/storage/settings.hpp"
#include "vorlaquin/storage/store_analytics.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

using Json = nlohmann::json;

std::string accounts_error_text(const ApiError& error) {
    return error.code + ": " + error.message;
}

TEST(ConsoleSecrets, ReadBackOnlyWhenEveryMemberIsThereOnceWithItsType) {
    const GoogleSecret play{"{}", {"com.a"}};
    EXPECT_EQ(write_google_secret_json("{\"k\": 1}", {"com.a", "com.b"}),
              R"({"serviceAccountJson":"{\"k\": 1}","packageNames":["com.a","com.b"]})");
    const struct {
        std::string text;
        std::optional<GoogleSecret> want;
    } cases[] = {
        {R"( {"serviceAccountJson":"{}","packageNames":["com.a"],"extra":1} )", play},
        {R"({"packageNames":[],"serviceAccountJson":"{}"})", GoogleSecret{"{}", {}}},
        {R"({"serviceAccountJson":"{}","packageNames":null})", std::nullopt},
        {R"({"serviceAccountJson":"{}"})", std::nullopt},
        {R"({"serviceAccountJson":"{}","packageNames":[1]})", std::nullopt},
        {R"({"serviceAccountJson":"{}","packageNames":[],"packageNames":[]})", std::nullopt},
        {R"({"serviceAccountJson":"{}","packageNames":[]} x)", std::nullopt},
        {"not json", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_google_secret(c.text), c.want) << c.text;

    const AppleSecret apple{"issuer", "KEY", "pem"};
    EXPECT_EQ(write_apple_secret_json(apple),
              R"({"issuerId":"issuer","keyId":"KEY","privateKeyPem":"pem"})");
    EXPECT_EQ(parse_apple_secret(write_apple_secret_json(apple)), apple);
    EXPECT_EQ(parse_apple_secret(R"({"issuerId":"i","keyId":null,"privateKeyPem":"p"})"),
              std::nullopt);
}

TEST(ConsoleSecrets, NewKeychainReferencesAreRandomHex) {
    const std::string a = new_keychain_ref("console");
    const std::string b = new_keychain_ref("popularity");
    ASSERT_EQ(a.size(), 8u + 24u);
    EXPECT_TRUE(a.starts_with("console."));
    EXPECT_TRUE(b.starts_with("popularity."));
    EXPECT_EQ(a.substr(8).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a.substr(8), new_keychain_ref("console").substr(8));
}

TEST(ConsolePackages, NamesAreTrimmedKeptOnceAndComparedWithCase) {
    std::vector<std::string> names;
    for (const char* name : {" com.a ", "   ", "Com.A", "com.a", "com.b"}) {
        push_package_if_new(names, name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"com.a", "Com.A", "com.b"}));
    EXPECT_EQ(check_package_name(" com.example.app ").value(), "com.example.app");
    EXPECT_EQ(test_status_text({TestStatus::State::error, "boom"}), "error: boom");
    EXPECT_EQ(test_status_text({}), "untested");
}

class ConsoleAccountsTest : public ConsolesFixture {
  protected:
    // Play accounts 2 and 5 (1, 3 and 4 removed again): account 2's secret is gone from the
    // keychain, account 5 lists `listed`.
    void two_play_accounts(const std::vector<std::string>& listed) {
        for (int i = 1; i <= 5; ++i) {
            const std::string ref = "console.ref" + std::to_string(i);
            if (i == 5) {
                add_play_account("Five", ref, listed);
            } else {
                add_account(Store::google, i == 2 ? "Two" : "Gone",
                            i == 2 ? std::optional<std::string>("two@x.iam.gserviceaccount.com")
                                   : std::nullopt,
                            ref);
            }
        }
        execute_sql("DELETE FROM console_accounts WHERE id IN (1, 3, 4);");
    }
    ApiError resolve_error(std::int64_t project) {
        auto got = project_console_account(*engine_, project_row(project));
        EXPECT_FALSE(got);
        return got ? ApiError{} : got.error();
    }
};

TEST_F(ConsoleAccountsTest, ALinkedProjectGetsItsAccountWhateverItsStore) {
    const auto asc = add_account(Store::apple, "Key", std::nullopt, "console.asc");
    const auto project = add_app(Store::google, "com.a", storage::ProjectKind::mine, asc);
    EXPECT_EQ(project_console_account(*engine_, project_row(project)).value().id, asc);
    auto row = project_row(project);
    row.console_account_id = 77;
    EXPECT_EQ(accounts_error_text(project_console_account(*engine_, row).error()),
              "not_found: console account 77 not found");
}

TEST_F(ConsoleAccountsTest, AnUnlinkedProjectGetsTheErrorThatSaysWhatToDo) {
    two_play_accounts({"com.listed"});
    const ApiError generic = console_not_connected_error(kConnectAccountMessage);
    ASSERT_EQ(generic.action, ErrorAction::connect_console);

    EXPECT_EQ(resolve_error(add_app(Store::apple, "123")), generic);
    // Account 5 holds the package: linking is the console sync's job, so the generic error.
    EXPECT_EQ(resolve_error(add_app(Store::google, "com.listed")), generic);
    EXPECT_EQ(resolve_error(add_app(Store::google, "com.rival", storage::ProjectKind::competitor)),
              generic);
    EXPECT_EQ(resolve_error(add_app(Store::google, std::nullopt, storage::ProjectKind::brainstorm)),
              generic);

    const ApiError hint = resolve_error(add_app(Store::google, "com.Listed"));
    EXPECT_EQ(hint.code, "console_not_connected");
    EXPECT_EQ(hint.message,
              "The connected Play Console account Two (two@x.iam.gserviceaccount.com) doesn't "
              "include com.Listed. Google Play can't list a developer's apps, so add this package "
              "to the account.");
    EXPECT_EQ(hint.action, ErrorAction::add_package);
    EXPECT_EQ(hint.details, (ErrorDetails{"2", "Two", "com.Listed"}));
}

TEST_F(ConsoleAccountsTest, AnAccountWhoseIdentityIsItsLabelIsNamedByTheLabelAlone) {
    add_account(Store::google, "same@x.test", "same@x.test", "console.same",
                write_google_secret_json("{}", {}));
    const auto project = add_app(Store::google, "com.a");
    EXPECT_TRUE(resolve_error(project).message.starts_with(
        "The connected Play Console account same@x.test doesn't include com.a."));
}

TEST_F(ConsoleAccountsTest, TheReportsBucketIsReadByAccount) {
    EXPECT_EQ(read_reports_bucket(*engine_, std::nullopt).value(), std::nullopt);
    EXPECT_EQ(read_reports_bucket(*engine_, 3).value(), std::nullopt);
    db([&](storage::Connection& conn) {
        return storage::save_setting(conn, reports_bucket_key(3), Json(7), clock_->now());
    });
    EXPECT_EQ(read_reports_bucket(*engine_, 3).error().code, "storage_error");
}

TEST_F(ConsoleAccountsTest, ConnectingABucketSetsItForTheAccountAndClearsThatProjectOnly) {
    const auto play = add_play_account("Play", "console.play", {"com.a", "com.b"});
    const auto first = add_app(Store::google, "com.a", storage::ProjectKind::mine, play);
    const auto second = add_app(Store::google, "com.b", storage::ProjectKind::mine, play);
    const Day day = utc_day(clock_->now());
    for (const auto id : {first, second}) {
        db([&](storage::Connection& conn) -> storage::Status {
            VQ_TRY(storage::add_store_analytics(
                conn, id, {storage::StoreAnalyticsRow{day, "search", "us", 1, 2, 3}}));
            return storage::replace_play_days(conn, id, day, day,
                                              {storage::PlayTrafficRow{day, "search", 4, 5}}, {});
        });
    }
    auto rx = engine_->subscribe();
    ASSERT_TRUE(run({{"type", "analytics.connect"},
                     {"projectId", std::to_string(first)},
                     {"bucket", " gs://gs://pubsite_prod_rev_0123 "}}));
    EXPECT_EQ(read_reports_bucket(*engine_, play).value(), "pubsite_prod_rev_0123");
    const auto counts = [&](std::int64_t id) {
        return db([&](storage::Connection& conn) -> storage::StorageResult<std::size_t> {
            return VQ_TRY(storage::list_store_analytics(conn, id, day, day)).size() +
                   VQ_TRY(storage::list_play_traffic(conn, id, day, day)).size();
        });
    };
    EXPECT_EQ(counts(first), 0u);
    EXPECT_EQ(counts(second), 2u);
    const auto events = drain(rx);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<StateChanged>(events[0]).project_ids, std::vector<std::int64_t>{first});

    const auto connect = [&](std::int64_t project, const std::string& bucket) {
        auto got = run({{"type", "analytics.connect"},
                        {"projectId", std::to_string(project)},
                        {"bucket", bucket}});
        return got ? std::string("<ok>") : accounts_error_text(got.error());
    };
    EXPECT_EQ(connect(first, "pubsite_prod_" + std::string(41, 'a')),
              "invalid_input: That isn't a Play Console reports bucket "
              "(gs://pubsite_prod_rev_\u2026).");
    EXPECT_EQ(connect(add_app(Store::apple, "1"), "pubsite_prod_1"),
              "invalid_input: Only Google Play apps use a reports bucket.");
    EXPECT_EQ(connect(add_app(Store::google, "com.c"), "pubsite_prod_1"),
              std::string("console_not_connected: The connected Play Console account Play (") +
                  kConsoleClientEmail +
                  ") doesn't include com.c. Google Play can't list a developer's apps, so add "
                  "this package to the account.");
    EXPECT_EQ(connect(add_app(Store::google, "com.d", storage::ProjectKind::competitor),
                      "pubsite_prod_1"),
              "console_not_connected: Connect the Play Console service account that owns this "
              "app first.");
    EXPECT_EQ(read_reports_bucket(*engine_, play).value(), "pubsite_prod_rev_0123");

    // A change that cannot clear the project's figures does not change the bucket either.
    execute_sql(
        "CREATE TRIGGER refuse BEFORE DELETE ON play_traffic BEGIN SELECT RAISE(ABORT, "
        "'refused'); END;");
    EXPECT_EQ(connect(second, "pubsite_prod_rev_9").rfind("conflict: ", 0), 0u);
    EXPECT_EQ(read_reports_bucket(*engine_, play).value(), "pubsite_prod_rev_0123");
    EXPECT_EQ(counts(second), 2u);
}

TEST_F(ConsoleAccountsTest, AnalyticsRefreshRunsTheStoreAnalyticsSyncOnceItExists) {
    const auto project = add_app(Store::google, "com.a");
    const auto refresh =
        run({{"type", "analytics.refresh"}, {"projectId", std::to_string(project)}});
    ASSERT_FALSE(refresh);
    EXPECT_EQ(refresh.error(),
              api_error("unsupported", "sync_store_analytics is not available yet"));
}

TEST_F(ConsoleAccountsTest, TheViewShowsEachAccountsHealthLinksAndPackages) {
    EXPECT_EQ(console_accounts_json(console_accounts_view(*engine_).value()), Json::array());
    const auto asc = add_account(Store::apple, "Key", "K", "console.asc");
    const auto failed = add_play_account("Failed", "console.failed", {"com.a", "com.b"});
    const auto blank = add_play_account("Blank", "console.blank", {});
    const auto gone = add_account(Store::google, "Gone", std::nullopt, "console.gone");
    const std::pair<std::int64_t, std::string> statuses[] = {
        {failed, "error: error: token expired"}, {blank, "ok "}, {gone, "ok"}};
    for (const auto& [id, status] : statuses) {
        db([&](storage::Connection& conn) {
            return storage::set_console_account_status(conn, id, status, clock_->now());
        });
    }
    for (int i = 0; i < 2; ++i)
        add_app(Store::google, "com.x" + std::to_string(i), storage::ProjectKind::mine, failed);
    add_app(Store::apple, "1", storage::ProjectKind::mine, asc);

    testkit::LogCapture logs;
    const auto view = console_accounts_view(*engine_);
    ASSERT_TRUE(view);
    const std::vector<ConsoleAccount> want = {
        {std::to_string(asc), Store::apple, "Key", 1, "untested", std::nullopt, {}},
        {std::to_string(failed),
         Store::google,
         "Failed",
         2,
         "error",
         "token expired",
         {"com.a", "com.b"}},
        {std::to_string(blank), Store::google, "Blank", 0, "error", "ok ", {}},
        {std::to_string(gone), Store::google, "Gone", 0, "ok", std::nullopt, {}},
    };
    EXPECT_EQ(*view, want);
    const auto unreadable = logs.with_message("Play account unreadable");
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(*unreadable[0].field("account"), std::to_string(gone));
    EXPECT_EQ(
        console_accounts_json(*view)[0].dump(),
        R"({"id":")" + std::to_string(asc) +
            R"(","store":"apple","label":"Key","appCount":1,"status":"untested","message":null,"packages":[]})");
}

}  // namespace
}  // namespace vorlaquin::engine::testing
