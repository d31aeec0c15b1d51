#include "single_instance.hpp"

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
