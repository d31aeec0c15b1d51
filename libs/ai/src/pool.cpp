#include "vorlaquin/ai/pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vorlaquin::ai {

namespace {

// The grant channel of one waiter; read and written only under the pool lock.
struct Grant {
    bool granted = false;
    bool gave_up = false;
};

struct PoolWaiter {
    std::uint64_t seq = 0;
    std::shared_ptr<Grant> grant;
    std::uint8_t priority = 0;
};

// Heap order: the top is the highest priority, then the lowest sequence number.
bool served_later(const PoolWaiter& a, const PoolWaiter& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.seq > b.seq;
}

}  // namespace

struct AiPool::State {
    mutable std::mutex mutex;
    std::condition_variable_any granted;
    std::uint32_t limit = 2;
    std::uint32_t in_use = 0;
    std::uint64_t next_seq = 0;
    std::vector<PoolWaiter> waiters;  // a max-heap under `served_later`

    // Hands free slots to waiters; a waiter that gave up is dropped without taking one.
    void grant_ai_slots() {
        bool woke = false;
        while (in_use < limit && !waiters.empty()) {
            std::pop_heap(waiters.begin(), waiters.end(), served_later);
            PoolWaiter top = std::move(waiters.back());
            waiters.pop_back();
            if (top.grant->gave_up) continue;
            top.grant->granted = true;
            ++in_use;
            woke = true;
        }
        if (woke) granted.notify_all();
    }
};

AiPool::AiPool(std::uint32_t limit) : state_(std::make_unique<State>()) {
    state_->limit = limit;
}

AiPool::~AiPool() = default;

void AiPool::set_limit(std::uint32_t limit) {
    const std::lock_guard lock(state_->mutex);
    state_->limit = limit;
    state_->grant_ai_slots();
}

std::uint32_t AiPool::limit() const {
    const std::lock_guard lock(state_->mutex);
    return state_->limit;
}

AiPermit::AiPermit(AiPermit&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)) {}

AiPermit& AiPermit::operator=(AiPermit&& other) noexcept {
    if (this != &other) {
        if (pool_) release_ai_slot(*pool_);
        pool_ = std::exchange(other.pool_, nullptr);
    }
    return *this;
}

AiPermit::~AiPermit() {
    if (pool_) release_ai_slot(*pool_);
}

std::optional<AiPermit> acquire_ai_slot(AiPool& pool, std::uint8_t priority,
                                        std::stop_token cancel) {
    AiPool::State& state = *pool.state_;
    std::unique_lock lock(state.mutex);
    if (state.in_use < state.limit && state.waiters.empty()) {
        ++state.in_use;
        return AiPermit(&pool);
    }
    auto grant = std::make_shared<Grant>();
    state.waiters.push_back(PoolWaiter{++state.next_seq, grant, priority});
    std::push_heap(state.waiters.begin(), state.waiters.end(), served_later);
    state.grant_ai_slots();
    state.granted.wait(lock, cancel, [&] { return grant->granted; });
    if (grant->granted && !cancel.stop_requested()) return AiPermit(&pool);
    if (grant->granted) {
        // Granted in the same moment the caller gave up: the slot goes straight to the next one.
        if (state.in_use > 0) --state.in_use;
        state.grant_ai_slots();
    } else {
        grant->gave_up = true;
    }
    return std::nullopt;
}

void release_ai_slot(AiPool& pool) {
    AiPool::State& state = *pool.state_;
    const std::lock_guard lock(state.mutex);
    if (state.in_use > 0) --state.in_use;
    state.grant_ai_slots();
}

AiPoolStatus ai_pool_status(const AiPool& pool) {
    const AiPool::State& state = *pool.state_;
    const std::lock_guard lock(state.mutex);
    const auto live = std::count_if(state.waiters.begin(), state.waiters.end(),
                                    [](const PoolWaiter& w) { return !w.grant->gave_up; });
    return AiPoolStatus{state.limit, state.in_use, static_cast<std::uint32_t>(live)};
}

}  // namespace vorlaquin::ai
