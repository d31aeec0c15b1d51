// The AI concurrency pool: one per engine, shared by every AI caller. It bounds how many AI calls
// run at once (`limit`, 1 to 4 from the settings) and decides who goes next: a higher priority
// first, then the earlier arrival.
//
// Calls block their thread, like job bodies: `acquire_ai_slot` waits until a slot is granted or
// the caller's stop token fires; a waiter that gave up never takes a slot. All state changes
// happen under the pool's one lock; grants are handed out while it is held.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

namespace vorlaquin::ai {

class AiPool;

// One held slot, given back when the permit is dropped.
class AiPermit {
  public:
    AiPermit(AiPermit&& other) noexcept;
    AiPermit& operator=(AiPermit&& other) noexcept;
    AiPermit(const AiPermit&) = delete;
    AiPermit& operator=(const AiPermit&) = delete;
    ~AiPermit();

  private:
    friend std::optional<AiPermit> acquire_ai_slot(AiPool& pool, std::uint8_t priority,
                                                   std::stop_token cancel);
    explicit AiPermit(AiPool* pool) : pool_(pool) {}
    AiPool* pool_;
};

struct AiPoolStatus {
    std::uint32_t limit = 0;
    std::uint32_t in_use = 0;
    std::uint32_t waiting = 0;  // waiters that have not given up
    friend bool operator==(const AiPoolStatus&, const AiPoolStatus&) = default;
};

class AiPool {
  public:
    explicit AiPool(std::uint32_t limit = 2);
    ~AiPool();
    AiPool(const AiPool&) = delete;
    AiPool& operator=(const AiPool&) = delete;

    // A new limit takes effect at once: a higher one starts queued waiters.
    void set_limit(std::uint32_t limit);
    std::uint32_t limit() const;

    struct State;  // defined in pool.cpp

  private:
    friend std::optional<AiPermit> acquire_ai_slot(AiPool&, std::uint8_t, std::stop_token);
    friend AiPoolStatus ai_pool_status(const AiPool& pool);
    friend void release_ai_slot(AiPool& pool);
    std::unique_ptr<State> state_;
};

// Takes a slot at once when one is free and nobody waits; otherwise queues with `priority` and
// waits for a grant. None when `cancel` fired before the grant (no slot is held then).
std::optional<AiPermit> acquire_ai_slot(AiPool& pool, std::uint8_t priority,
                                        std::stop_token cancel);
// Gives one slot back (never below 0) and grants free slots to waiters. Dropping a permit runs it.
void release_ai_slot(AiPool& pool);
AiPoolStatus ai_pool_status(const AiPool& pool);

}  // namespace vorlaquin::ai
