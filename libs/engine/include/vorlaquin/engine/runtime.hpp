// The async runtime: one event-loop thread (timers, sockets) and a blocking pool of worker threads
// for database steps, file work and job bodies. Built once by the program's start-up and ended
// last; destruction stops the loop and joins every thread (work still queued is dropped).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace vorlaquin::engine {

class Runtime {
  public:
    explicit Runtime(std::size_t blocking_threads = 8);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs `work` on the blocking pool.
    void spawn_blocking(std::function<void()> work);
    // Runs `work` on the event-loop thread.
    void post(std::function<void()> work);

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorlaquin::engine
