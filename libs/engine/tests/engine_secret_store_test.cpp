#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "vorlaquin/engine/secret_store.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kInSessionVar = "VQ_SECRET_SERVICE_SESSION";

void expect_store_contract(SecretStore& store) {
    auto missing = store.get("never.set");
    ASSERT_TRUE(missing.has_value()) << missing.error().message;
    EXPECT_FALSE(*missing);
    EXPECT_TRUE(store.remove("never.set").has_value());
    for (std::string value :
         {std::string("sk-ant-123"), std::string("Grüße 🔑 ключ"), std::string()}) {
        ASSERT_TRUE(store.set("ai.anthropic_api", value).has_value());
        auto back = store.get("ai.anthropic_api");
        ASSERT_TRUE(back && *back);
        EXPECT_EQ(**back, value);
    }
    ASSERT_TRUE(store.remove("ai.anthropic_api").has_value());
    EXPECT_FALSE(*store.get("ai.anthropic_api"));
}

TEST(SecretStoreTest, MemoryKeychainKeepsTheStoreContract) {
    auto keychain = std::make_shared<MemoryKeychain>();
    KeychainSecretStore store(keychain);
    expect_store_contract(store);
    ASSERT_TRUE(store.set("k", "\xff\xfe?").has_value());
    EXPECT_EQ(keychain->raw_item("k"), "__4_");  // URL-safe alphabet, no padding
}

TEST(SecretStoreTest, CorruptItemsAreReportedAsSecretStoreErrors) {
    auto keychain = std::make_shared<MemoryKeychain>();
    KeychainSecretStore store(keychain);
    for (std::string stored : {"ab+c", "ab/c", "YQ==", "a", "YR"}) {
        keychain->put_raw_item("k", stored);
        auto got = store.get("k");
        ASSERT_FALSE(got.has_value()) << stored;
        EXPECT_EQ(got.error().code, "secret_store_error");
        EXPECT_EQ(got.error().message,
                  "keychain error: secure storage error: keychain entry is corrupt");
    }
    keychain->put_raw_item("k", encode_item_text("\xc3\x28"));
    EXPECT_EQ(store.get("k").error().message, "keychain error: stored secret is not valid UTF-8");
}

TEST(SecretStoreTest, MissingSecretServiceFailsAndSaysWhatToStart) {
    testkit::TempDir dir;
    const std::string address = "unix:path=" + (dir.path() / "no-bus").string();
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    KeychainSecretStore store(secret_service_backend(std::string(keychain_service_name())));
    auto got = store.get("ai.openrouter");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().code, "secret_store_error");
    EXPECT_EQ(got.error().message.rfind("keychain error: secure storage error: ", 0), 0u);
    EXPECT_NE(got.error().message.find("start gnome-keyring-daemon"), std::string::npos)
        << got.error().message;
}

// Runs inside the session that the next test starts; skipped anywhere else.
TEST(SecretServiceSession, RoundTripsThroughTheSecretService) {
    if (std::getenv(std::string(kInSessionVar).c_str()) == nullptr) {
        GTEST_SKIP() << "runs only inside the keyring session started by "
                        "SecretServiceTest.RealKeyringKeepsTheStoreContract";
    }
    KeychainSecretStore store(secret_service_backend("com.vorlaquin.test.secrets"));
    expect_store_contract(store);
}

TEST(SecretServiceTest, RealKeyringKeepsTheStoreContract) {
    for (const char* tool : {"/usr/bin/dbus-run-session", "/usr/bin/gnome-keyring-daemon"}) {
        if (!std::filesystem::exists(tool)) {
            GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
        }
    }
    testkit::TempDir home;
    std::filesystem::create_directories(home.path() / "run");
    std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // A private session bus with an unlocked keyring; the test binary runs the in-session test.
    const std::string script =
        "echo -n vq-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null "
        "2>&1 || exit 77; exec \"$0\" --gtest_filter=SecretServiceSession.*";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string h = home.path().string();
        setenv("HOME", h.c_str(), 1);
        setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
        setenv(std::string(kInSessionVar).c_str(), "1", 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        execl("/usr/bin/dbus-run-session", "dbus-run-session", "--", "/bin/sh", "-c",
              script.c_str(), self.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "gnome-keyring-daemon could not start an unlocked keyring here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the in-session test failed";
}

}  // namespace
}  // namespace vorlaquin::engine
