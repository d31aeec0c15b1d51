#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "vorlaquin/ai/pool.hpp"

namespace vorlaquin::ai {
namespace {

// Spins until `done` holds; the pool's state changes on other threads.
template <class F>
void wait_until(F done) {
    for (int i = 0; i < 2'000'000 && !done(); ++i) std::this_thread::yield();
    ASSERT_TRUE(done());
}

// A caller that queues for a slot and holds it until the test lets go.
struct Waiter {
    std::optional<AiPermit> permit;
    std::atomic<bool> returned{false};
    std::stop_source cancel;
    std::jthread thread;

    void start(AiPool& pool, std::uint8_t priority, std::mutex& mutex, std::vector<int>& order,
               int label) {
        thread = std::jthread([&, priority, label] {
            auto got = acquire_ai_slot(pool, priority, cancel.get_token());
            if (got) {
                const std::lock_guard lock(mutex);
                order.push_back(label);
            }
            permit = std::move(got);
            returned = true;
        });
    }
};

TEST(AiPool, ServesHigherPriorityFirstThenArrival) {
    AiPool pool(2);
    auto first = acquire_ai_slot(pool, 1, {});
    auto second = acquire_ai_slot(pool, 1, {});
    ASSERT_TRUE(first && second);
    std::mutex mutex;
    std::vector<int> order;
    Waiter waiters[3];
    const std::uint8_t priorities[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        waiters[i].start(pool, priorities[i], mutex, order, i);
        wait_until([&] { return ai_pool_status(pool).waiting == static_cast<unsigned>(i + 1); });
    }
    EXPECT_EQ(ai_pool_status(pool), (AiPoolStatus{2, 2, 3}));

    auto granted = [&] {
        const std::lock_guard lock(mutex);
        return order.size();
    };
    first.reset();
    wait_until([&] { return granted() == 1; });
    second.reset();
    wait_until([&] { return granted() == 2; });
    wait_until([&] { return waiters[1].returned && waiters[0].returned; });
    waiters[1].permit.reset();
    wait_until([&] { return granted() == 3; });
    const std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
}

TEST(AiPool, CancelledWaiterTakesNoSlot) {
    AiPool pool(1);
    auto held = acquire_ai_slot(pool, 1, {});
    std::mutex mutex;
    std::vector<int> order;
    Waiter cancelled;
    Waiter next;
    cancelled.start(pool, 5, mutex, order, 0);
    wait_until([&] { return ai_pool_status(pool).waiting == 1; });
    next.start(pool, 1, mutex, order, 1);
    wait_until([&] { return ai_pool_status(pool).waiting == 2; });

    cancelled.cancel.request_stop();
    wait_until([&] { return cancelled.returned.load(); });
    EXPECT_FALSE(cancelled.permit.has_value());
    EXPECT_EQ(ai_pool_status(pool), (AiPoolStatus{1, 1, 1}));

    held.reset();
    wait_until([&] { return next.returned.load(); });
    EXPECT_TRUE(next.permit.has_value());
    EXPECT_EQ(ai_pool_status(pool), (AiPoolStatus{1, 1, 0}));

    // A newcomer queues behind the stale waiter still in the heap and is served in one step.
    next.permit.reset();
    EXPECT_TRUE(acquire_ai_slot(pool, 1, {}).has_value());
}

TEST(AiPool, RaisingTheLimitStartsQueuedWaiters) {
    AiPool pool(1);
    auto held = acquire_ai_slot(pool, 1, {});
    std::mutex mutex;
    std::vector<int> order;
    Waiter a;
    Waiter b;
    a.start(pool, 1, mutex, order, 0);
    b.start(pool, 1, mutex, order, 1);
    wait_until([&] { return ai_pool_status(pool).waiting == 2; });
    pool.set_limit(3);
    wait_until([&] { return a.returned && b.returned; });
    EXPECT_EQ(ai_pool_status(pool), (AiPoolStatus{3, 3, 0}));
}

TEST(AiPool, ReleaseNeverGoesBelowZero) {
    AiPool pool(2);
    release_ai_slot(pool);
    EXPECT_EQ(ai_pool_status(pool), (AiPoolStatus{2, 0, 0}));
    { auto permit = acquire_ai_slot(pool, 1, {}); }
    EXPECT_EQ(ai_pool_status(pool), (AiPoolStatus{2, 0, 0}));
}

}  // namespace
}  // namespace vorlaquin::ai
