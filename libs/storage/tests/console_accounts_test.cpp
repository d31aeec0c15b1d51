#include <gtest/gtest.h>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/console_accounts.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

class ConsoleAccounts : public ::testing::Test {
  protected:
    ConsoleAccountRow add(Store store, std::string ref) {
        return VQ_ASSERT_OK(insert_console_account(
            conn(), store, {"Label", std::move(ref), std::nullopt}, at_ms(1)));
    }
    std::vector<std::int64_t> ids(std::optional<Store> store) {
        std::vector<std::int64_t> out;
        for (const auto& a : VQ_ASSERT_OK(list_console_account_rows(conn(), store))) {
            out.push_back(a.id);
        }
        return out;
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(ConsoleAccounts, InsertTrimsLabelAndReferenceButNotIdentity) {
    const auto a = VQ_ASSERT_OK(insert_console_account(
        conn(), Store::apple, {" My key\u00a0", "\tvorlaquin.asc.1 ", " ISSUER "}, at_ms(5)));
    EXPECT_EQ(a, (ConsoleAccountRow{.id = a.id,
                                    .store = Store::apple,
                                    .label = "My key",
                                    .identity = " ISSUER ",
                                    .keychain_ref = "vorlaquin.asc.1",
                                    .status = std::nullopt,
                                    .last_tested_at = std::nullopt,
                                    .created_at = at_ms(5),
                                    .updated_at = at_ms(5)}));
    EXPECT_EQ(VQ_ASSERT_OK(read_console_account(conn(), a.id)), a);
}

TEST_F(ConsoleAccounts, BlankTextsAreRefusedLabelFirst) {
    const std::pair<NewAccount, std::string> cases[] = {
        {{" ", " ", {}}, "invalid input: account label must not be empty"},
        {{"L", "\u3000", {}}, "invalid input: keychain reference must not be empty"},
    };
    for (const auto& [account, message] : cases) {
        EXPECT_EQ(error_text(insert_console_account(conn(), Store::google, account, at_ms(1))),
                  message);
    }
    EXPECT_TRUE(ids(std::nullopt).empty());
}

TEST_F(ConsoleAccounts, AReusedKeychainReferenceIsAConstraintFailure) {
    const auto first = add(Store::apple, "ref");
    const auto again =
        insert_console_account(conn(), Store::google, {"Other", " ref ", {}}, at_ms(2));
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is_constraint_violation());
    EXPECT_EQ(VQ_ASSERT_OK(list_console_account_rows(conn(), std::nullopt)),
              std::vector<ConsoleAccountRow>{first});
}

TEST_F(ConsoleAccounts, StatusRecordsTheTest) {
    const auto a = add(Store::google, "ref");
    VQ_ASSERT_OK(set_console_account_status(conn(), a.id, "ok", at_ms(9)));
    const auto tested = VQ_ASSERT_OK(read_console_account(conn(), a.id));
    EXPECT_EQ(tested.status, "ok");
    EXPECT_EQ(tested.last_tested_at, at_ms(9));
    EXPECT_EQ(tested.updated_at, at_ms(9));
    EXPECT_EQ(tested.created_at, at_ms(1));
    EXPECT_EQ(error_text(set_console_account_status(conn(), 404, "ok", at_ms(9))),
              "console account 404 not found");
    EXPECT_EQ(error_text(read_console_account(conn(), 3)), "console account 3 not found");
}

TEST_F(ConsoleAccounts, ListFiltersByStoreInIdOrder) {
    const auto g1 = add(Store::google, "g1");
    const auto a1 = add(Store::apple, "a1");
    const auto g2 = add(Store::google, "g2");
    EXPECT_EQ(ids(std::nullopt), (std::vector<std::int64_t>{g1.id, a1.id, g2.id}));
    EXPECT_EQ(ids(Store::google), (std::vector<std::int64_t>{g1.id, g2.id}));
    EXPECT_EQ(ids(Store::apple), (std::vector<std::int64_t>{a1.id}));
}

TEST_F(ConsoleAccounts, DeleteUnlinksProjects) {
    const auto a = add(Store::apple, "ref");
    auto p = new_project_row(Store::apple, ProjectKind::mine, "App", "us");
    p.store_app_id = "1";
    p.console_account_id = a.id;
    const auto project = VQ_ASSERT_OK(insert_project(conn(), p, at_ms(1)));
    EXPECT_EQ(VQ_ASSERT_OK(delete_console_account(conn(), a.id)), 1);
    EXPECT_EQ(VQ_ASSERT_OK(delete_console_account(conn(), a.id)), 0);
    EXPECT_EQ(VQ_ASSERT_OK(read_project(conn(), project.id)).console_account_id, std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::storage
