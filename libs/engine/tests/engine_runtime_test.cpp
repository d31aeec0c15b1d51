// The runtime's capacity rule: a blocking step never waits behind blocked ones, threads of their
// own see the runtime's end, and the runtime counts what is still running.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/runtime.hpp"

namespace vorlaquin::engine {
namespace {

using testing::kPatience;

// Steps that hold their thread until the test lets them go.
class RuntimeHeldSteps {
  public:
    std::function<void()> step() {
        return [this] {
            std::unique_lock lock(mutex_);
            ++holding_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        };
    }
    bool wait_holding(std::size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return holding_ >= n; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t holding_ = 0;
    bool released_ = false;
};

TEST(RuntimeTest, AStepQueuedBehindBlockedStepsStillRuns) {
    constexpr std::size_t core = 2;
    RuntimeHeldSteps held;
    Runtime runtime(core);
    for (std::size_t i = 0; i < 4 * core; ++i) runtime.spawn_blocking(held.step());
    ASSERT_TRUE(held.wait_holding(4 * core));

    std::promise<void> ran;
    runtime.spawn_blocking([&ran] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(kPatience), std::future_status::ready);
    // The step counts as active until just after its body returns: give the count a moment.
    const auto settle_by = std::chrono::steady_clock::now() + kPatience;
    while (runtime.active_work() != 4 * core && std::chrono::steady_clock::now() < settle_by) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(runtime.active_work(), 4 * core);

    held.release();
    EXPECT_TRUE(runtime.wait_idle_until(std::chrono::steady_clock::now() + kPatience));
    EXPECT_EQ(runtime.active_work(), 0u);
}

TEST(RuntimeTest, OwnThreadsCountUntilTheyEndAndSeeTheRuntimesEnd) {
    std::promise<bool> saw_end;
    {
        Runtime runtime(1);
        ASSERT_TRUE(runtime.spawn_thread([&saw_end](std::stop_token ending) {
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            cv.wait(lock, ending, [] { return false; });
            saw_end.set_value(ending.stop_requested());
        }));
        EXPECT_EQ(runtime.active_work(), 1u);
        EXPECT_FALSE(runtime.wait_idle_until(std::chrono::steady_clock::now() +
                                             std::chrono::milliseconds(20)));
    }
    // The runtime's end asked the thread to stop and waited for it.
    auto ended = saw_end.get_future();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(ended.get());
}

TEST(RuntimeTest, EitherStopFollowsBothTokens) {
    for (int which = 0; which < 2; ++which) {
        std::stop_source a;
        std::stop_source b;
        const EitherStop either(a.get_token(), b.get_token());
        EXPECT_FALSE(either.token().stop_requested());
        (which == 0 ? a : b).request_stop();
        EXPECT_TRUE(either.token().stop_requested()) << which;
    }
    std::stop_source already;
    already.request_stop();
    const EitherStop late(std::stop_source{}.get_token(), already.get_token());
    EXPECT_TRUE(late.token().stop_requested());
}

}  // namespace
}  // namespace vorlaquin::engine
