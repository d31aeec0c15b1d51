// The async runtime: where the program's work runs. Built once by the program's start-up and
// ended last; destruction asks every thread of its own to stop (`spawn_thread`'s token), drops
// blocking steps still waiting for a thread and waits for everything that has started.
//
// Capacity rule: work that waits can never hold up work that must answer.
//   - The event loop (`post`): one thread for short steps that never block (no database step, no
//     network call, no wait); the UI commands read their arguments here.
//   - The blocking pool (`spawn_blocking`): database steps, file work, and the blocking part of
//     the window's commands and views. A step never waits behind blocked ones: when every pool
//     thread is busy the pool starts another, up to `kMaxBlockingThreads`; threads beyond the
//     `core_threads` given at construction end after `kBlockingKeepAlive` without work. Only past
//     that many busy threads does a step wait for the first free one.
//   - Threads of their own (`spawn_thread`): work that lives as long as the program or may wait
//     without bound. The job pump and the scheduler each hold one for good; every job body runs on
//     one of its own (at most `parallelApps` at once, 4 at the most); the local IPC server's accept
//     loop and each of its connections get one too, and an agent's command runs on its
//     connection's thread, so a confirmation that waits up to five minutes for the owner holds that
//     connection alone.
// So blocked job bodies and waiting confirmations, however many, leave the pump, the window's
// commands (the UI host has a thread of its own) and the IPC server answering.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>

namespace vorlaquin::engine {

inline constexpr std::size_t kMaxBlockingThreads = 256;
inline constexpr std::chrono::seconds kBlockingKeepAlive{10};

class Runtime {
  public:
    explicit Runtime(std::size_t core_threads = 8);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs `work` on the blocking pool.
    void spawn_blocking(std::function<void()> work);
    // Runs `work` on the event-loop thread.
    void post(std::function<void()> work);
    // Runs `work` on a thread of its own; its token is requested when the runtime ends. False
    // (and `work` dropped unrun) when no thread could be started.
    bool spawn_thread(std::function<void(std::stop_token)> work);

    // Blocking steps queued or running, plus threads of its own still running.
    std::size_t active_work() const;
    // Waits until `active_work()` is 0 or `deadline` passes; true when nothing is left.
    bool wait_idle_until(std::chrono::steady_clock::time_point deadline) const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// A stop token that is requested as soon as either of two tokens is.
class EitherStop {
  public:
    EitherStop(std::stop_token a, std::stop_token b);
    EitherStop(const EitherStop&) = delete;
    EitherStop& operator=(const EitherStop&) = delete;
    std::stop_token token() const { return source_.get_token(); }

  private:
    struct Request {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };
    std::stop_source source_;
    std::stop_callback<Request> on_a_;
    std::stop_callback<Request> on_b_;
};

}  // namespace vorlaquin::engine
