#include "vorlaquin/base/clock.hpp"

#include <condition_variable>
#include <thread>

namespace vorlaquin {

UtcTime SystemClock::now() const {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

MonoTime SystemClock::monotonic() const { return std::chrono::steady_clock::now(); }

bool SystemClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    if (!stop.stop_possible()) {
        std::this_thread::sleep_for(duration);
        return true;
    }
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    return !cv.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

ManualClock::ManualClock(UtcTime start) : wall_(start), mono_(std::chrono::hours{1}) {}

UtcTime ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

MonoTime ManualClock::monotonic() const {
    std::lock_guard lock(mutex_);
    return mono_;
}

bool ManualClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    std::lock_guard lock(mutex_);
    sleeps_.push_back(duration);
    wall_ += duration;
    mono_ += duration;
    return true;
}

void ManualClock::advance(std::chrono::milliseconds duration) {
    std::lock_guard lock(mutex_);
    wall_ += duration;
    mono_ += duration;
}

void ManualClock::set_now(UtcTime t) {
    std::lock_guard lock(mutex_);
    wall_ = t;
}

std::vector<std::chrono::milliseconds> ManualClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

void ManualClock::clear_sleeps() {
    std::lock_guard lock(mutex_);
    sleeps_.clear();
}

}  // namespace vorlaquin
