// The injectable clock. Code that reads the time, waits, or measures intervals takes a Clock so that
// tests drive time by hand (ManualClock) and never sleep for real.
//
// Both implementations are safe to call from any thread.
#pragma once

#include <chrono>
#include <mutex>
#include <stop_token>
#include <vector>

namespace vorlaquin {

// An instant in UTC, at millisecond precision (what the database and the wire forms keep).
using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;
using MonoTime = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time in UTC.
    virtual UtcTime now() const = 0;
    // Monotonic time for intervals, pacing and timeouts.
    virtual MonoTime monotonic() const = 0;
    // Waits for `duration` or until `stop` is requested. Returns false when stopped early.
    virtual bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop = {}) = 0;
};

// The real clock; `system_clock()` gives the process-wide instance.
class SystemClock final : public Clock {
public:
    UtcTime now() const override;
    MonoTime monotonic() const override;
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop = {}) override;
};

Clock& system_clock();

// A clock for tests: time moves only when the test advances it or when code sleeps on it (a sleep
// advances both times at once and is recorded, so tests can assert on waits).
class ManualClock final : public Clock {
public:
    explicit ManualClock(UtcTime start = UtcTime{std::chrono::milliseconds{1'700'000'000'000}});

    UtcTime now() const override;
    MonoTime monotonic() const override;
    bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop = {}) override;

    void advance(std::chrono::milliseconds duration);
    void set_now(UtcTime t);
    // Every sleep so far, in order.
    std::vector<std::chrono::milliseconds> sleeps() const;
    void clear_sleeps();

private:
    mutable std::mutex mutex_;
    UtcTime wall_;
    MonoTime mono_;
    std::vector<std::chrono::milliseconds> sleeps_;
};

}  // namespace vorlaquin
