#include "single_instance.hpp"

#include <unistd.h>

#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::desktop {
namespace {

using namespace std::chrono_literals;

TEST(SingleInstance, SecondAcquireHandsItsLaunchOverToTheFirst) {
    testkit::TempDir tmp;
    const auto dir = tmp / "data";
    auto first = SingleInstance::acquire(dir, {});
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_TRUE(std::holds_alternative<SingleInstance>(*first));
    std::promise<SecondLaunch> received;
    std::get<SingleInstance>(*first).serve(
        [&](const SecondLaunch& launch) { received.set_value(launch); });

    auto second = SingleInstance::acquire(dir, {{"--flag", "x"}, "/work"});
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(*second));
    auto launch = received.get_future().get();
    EXPECT_EQ(launch.args, (std::vector<std::string>{"--flag", "x"}));
    EXPECT_EQ(launch.cwd, "/work");
}

TEST(SingleInstance, AnInstanceThatDoesNotAnswerRefusesTheSecondStart) {
    testkit::TempDir tmp;
    const auto dir = tmp / "data";
    auto first = SingleInstance::acquire(dir, {});
    ASSERT_TRUE(first);  // holds the lock but never serves
    auto second = SingleInstance::acquire(dir, {}, 100ms);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, StartupError::Kind::AlreadyRunning);
    EXPECT_NE(second.error().message.find(dir.string()), std::string::npos);
}

// Only a lock held by another process means another instance; any other failure names the lock
// file and the reason.
TEST(SingleInstance, ALockFileThatCannotBeOpenedSaysWhatFailed) {
    testkit::TempDir tmp;
    struct Case {
        std::string name;
        std::filesystem::path dir;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"a folder in place of the lock file", tmp / "data", "Is a directory"}};
    std::filesystem::create_directories(tmp / "data" / instance_lock_name);
    // A folder of another user; the start's own folders are the user's, and root may write
    // anywhere.
    if (::geteuid() != 0 && ::access("/usr", W_OK) != 0) {
        cases.push_back({"a data folder the user cannot write", "/usr", "Permission denied"});
    } else {
        GTEST_LOG_(INFO) << "no folder that this user cannot write: that case is skipped";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& dir = c.dir;
        auto acquired = SingleInstance::acquire(dir, {}, 100ms);
        ASSERT_FALSE(acquired);
        EXPECT_EQ(acquired.error().kind, StartupError::Kind::InstanceLock);
        EXPECT_EQ(
            acquired.error().message,
            "cannot open the lock file " + (dir / instance_lock_name).string() + ": " + c.reason);
    }
}

TEST(SingleInstance, TheLockIsFreeAgainOnceTheInstanceEnds) {
    testkit::TempDir tmp;
    const auto dir = tmp / "data";
    {
        auto first = SingleInstance::acquire(dir, {});
        ASSERT_TRUE(first);
        std::get<SingleInstance>(*first).serve([](const SecondLaunch&) {});
        EXPECT_TRUE(std::filesystem::exists(dir / instance_socket_name));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / instance_socket_name));
    auto again = SingleInstance::acquire(dir, {}, 100ms);
    ASSERT_TRUE(again);
    EXPECT_TRUE(std::holds_alternative<SingleInstance>(*again));
}

}  // namespace
}  // namespace vorlaquin::desktop
