#include "vorlaquin/netkit/limiter.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::netkit {

namespace {

constexpr Duration kDefaultInterval{1'200};
constexpr Duration kDefaultFastInterval{850};
// Cool-downs by throttles in a row: 1, 2, 3 or more.
constexpr Duration kCoolDowns[] = {std::chrono::minutes{5}, std::chrono::minutes{15},
                                   std::chrono::minutes{30}};

using Nanos = std::chrono::nanoseconds;

Nanos scaled(Duration interval, double factor) {
    double ns = std::chrono::duration<double, std::nano>(interval).count() * factor;
    return Nanos{static_cast<Nanos::rep>(std::llround(ns))};
}

Duration wait_until(MonoTime start, MonoTime now) {
    if (start <= now) return Duration::zero();
    return std::chrono::ceil<Duration>(start - now);
}

}  // namespace

struct Limiter::State {
    mutable std::mutex mutex;
    LimiterSettings settings;
    std::optional<MonoTime> last_escalation;
    std::map<std::string, HostPolicy, std::less<>> host_policies;
    std::map<std::string, HostCounts, std::less<>> host_counts;
    std::map<std::string, MonoTime, std::less<>> host_next;
    std::map<std::string, std::string, std::less<>> host_groups;
    std::map<std::string, HostPolicy, std::less<>> group_policies;
    std::map<std::string, MonoTime, std::less<>> group_next;
    std::uint64_t random = 0x9E3779B97F4A7C15ull;
    double multiplier = 1.0;
    std::uint32_t successes = 0;
    std::uint32_t consecutive_throttles = 0;

    // xorshift64*: a number in [0, 1).
    double next_random() {
        std::uint64_t x = random;
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        random = x;
        return static_cast<double>((x * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
    }

    Duration interval_of(const HostPolicy& p) const {
        return settings.fast ? p.fast_interval : p.normal_interval;
    }
};

Limiter::Limiter(LimiterSettings settings, std::shared_ptr<Clock> clock)
    : state_(std::make_unique<State>()), clock_(std::move(clock)) {
    state_->settings = settings;
}

Limiter::~Limiter() = default;

void Limiter::set_host_policy(std::string_view host_key, HostPolicy policy) {
    std::lock_guard lock(state_->mutex);
    state_->host_policies.insert_or_assign(std::string(host_key), policy);
}

void Limiter::join_group(std::string_view host_key, std::string_view group) {
    std::lock_guard lock(state_->mutex);
    state_->host_groups.insert_or_assign(std::string(host_key), std::string(group));
}

void Limiter::set_group_policy(std::string_view group, HostPolicy policy) {
    std::lock_guard lock(state_->mutex);
    state_->group_policies.insert_or_assign(std::string(group), policy);
}

Duration Limiter::acquire(std::string_view host_key) {
    const MonoTime now = clock_->monotonic();
    State& s = *state_;
    std::lock_guard lock(s.mutex);

    Duration interval = s.settings.fast ? kDefaultFastInterval : kDefaultInterval;
    double jitter = 0.0;
    if (auto it = s.host_policies.find(host_key); it != s.host_policies.end()) {
        interval = s.interval_of(it->second);
        jitter = std::isnan(it->second.jitter) ? 0.0 : std::clamp(it->second.jitter, 0.0, 1.0);
    }
    const double r = jitter > 0.0 ? s.next_random() : 0.0;
    const Nanos key_step = scaled(interval, (1.0 + jitter * r) * s.multiplier);

    auto counts = s.host_counts.find(host_key);
    if (counts == s.host_counts.end()) {
        counts = s.host_counts.emplace(std::string(host_key), HostCounts{}).first;
    }
    ++counts->second.granted;

    MonoTime start = now;
    auto next = s.host_next.find(host_key);
    if (next != s.host_next.end()) start = std::max(start, next->second);

    if (auto group = s.host_groups.find(host_key); group != s.host_groups.end()) {
        Nanos group_step{0};
        if (auto p = s.group_policies.find(group->second); p != s.group_policies.end()) {
            group_step = scaled(s.interval_of(p->second), s.multiplier);
        }
        auto gnext = s.group_next.find(group->second);
        if (gnext != s.group_next.end()) start = std::max(start, gnext->second);
        s.group_next.insert_or_assign(group->second, start + group_step);
    }
    if (next != s.host_next.end()) {
        next->second = start + key_step;
    } else {
        s.host_next.emplace(std::string(host_key), start + key_step);
    }
    return wait_until(start, now);
}

void Limiter::success() {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.consecutive_throttles = 0;
    ++s.successes;
    if (s.successes >= s.settings.recovery_successes && s.multiplier > 1.0) {
        s.multiplier = std::max(s.multiplier * 0.5, 1.0);
        s.successes = 0;
    }
}

NetError Limiter::throttled(std::uint16_t status, std::optional<Duration> server_delay) {
    const MonoTime now = clock_->monotonic();
    Duration cool_down;
    {
        State& s = *state_;
        std::lock_guard lock(s.mutex);
        s.successes = 0;
        if (s.consecutive_throttles < UINT32_MAX) ++s.consecutive_throttles;
        const bool window_passed =
            !s.last_escalation ||
            (now >= *s.last_escalation && now - *s.last_escalation >= s.settings.escalation_window);
        if (window_passed) {
            s.multiplier = std::min(s.multiplier * 2.0, s.settings.max_slowdown);
            s.last_escalation = now;
        }
        cool_down = kCoolDowns[std::min<std::uint32_t>(s.consecutive_throttles, 3) - 1];
    }
    const Duration pause = server_delay && *server_delay > cool_down ? *server_delay : cool_down;
    log_event(LogLevel::warn, "netkit::client", "remote is throttling",
              {{"status", std::to_string(status)},
               {"pause_secs",
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(pause).count())}});
    return NetError::blocked(status, pause);
}

void Limiter::count_refusal(std::string_view host_key) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->host_counts.find(host_key);
    if (it == state_->host_counts.end()) {
        it = state_->host_counts.emplace(std::string(host_key), HostCounts{}).first;
    }
    ++it->second.refusals;
}

Duration Limiter::request_time() const {
    std::lock_guard lock(state_->mutex);
    Duration base = state_->settings.fast ? kDefaultFastInterval : kDefaultInterval;
    return std::chrono::round<Duration>(scaled(base, state_->multiplier));
}

void Limiter::set_fast(bool fast) {
    std::lock_guard lock(state_->mutex);
    state_->settings.fast = fast;
}

double Limiter::multiplier() const {
    std::lock_guard lock(state_->mutex);
    return state_->multiplier;
}

Limiter::HostCounts Limiter::counts(std::string_view host_key) const {
    std::lock_guard lock(state_->mutex);
    auto it = state_->host_counts.find(host_key);
    return it == state_->host_counts.end() ? HostCounts{} : it->second;
}

}  // namespace vorlaquin::netkit
