#include "vorlaquin/netkit/pacer.hpp"

#include <algorithm>
#include <limits>

#include "client_state.hpp"
#include "vorlaquin/base/log.hpp"

namespace vorlaquin::netkit {

namespace {

Duration saturating_times(Duration d, double factor) {
    const double value = static_cast<double>(d.count()) * factor;
    if (!(value < static_cast<double>(std::numeric_limits<Duration::rep>::max()))) {
        return Duration::max();
    }
    return Duration{static_cast<Duration::rep>(value)};
}

// Gives the slot back however the attempt ends, the caller abandoning it included.
class SlotGuard {
  public:
    explicit SlotGuard(Pacer& pacer) : pacer_(&pacer) {}
    ~SlotGuard() {
        if (pacer_) pacer_->release_slot();
    }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;
    void release() {
        pacer_->release_slot();
        pacer_ = nullptr;
    }

  private:
    Pacer* pacer_;
};

}  // namespace

Pacer::Pacer(PacerConfig config, std::shared_ptr<Clock> clock)
    : config_(config), clock_(std::move(clock)), interval_(config_.normal.base_interval) {}

Pacer::Acquired Pacer::try_acquire_locked(MonoTime now) {
    if (in_flight_ >= mode().max_in_flight) return {Acquired::Kind::Busy, {}};
    const MonoTime next = last_slot_ ? *last_slot_ + interval_ : now;
    if (next > now) {
        return {Acquired::Kind::Wait, std::chrono::ceil<Duration>(next - now)};
    }
    ++in_flight_;
    ++granted_;
    last_slot_ = now;
    return {Acquired::Kind::Slot, {}};
}

Pacer::Acquired Pacer::try_acquire() {
    const MonoTime now = clock_->monotonic();
    std::lock_guard lock(mutex_);
    return try_acquire_locked(now);
}

bool Pacer::acquire(std::stop_token stop) {
    while (!stop.stop_requested()) {
        const MonoTime now = clock_->monotonic();
        std::unique_lock lock(mutex_);
        Acquired got = try_acquire_locked(now);
        if (got.kind == Acquired::Kind::Slot) return true;
        if (got.kind == Acquired::Kind::Busy) {
            // Checked and waited under the one mutex, so a release in between is never missed.
            released_.wait(lock, stop, [&] { return in_flight_ < mode().max_in_flight; });
            continue;
        }
        lock.unlock();
        if (!clock_->sleep_for(got.wait, stop)) return false;
    }
    return false;
}

void Pacer::release_slot() {
    {
        std::lock_guard lock(mutex_);
        if (in_flight_ > 0) --in_flight_;
    }
    released_.notify_all();
}

void Pacer::success() {
    std::lock_guard lock(mutex_);
    if (streak_ < std::numeric_limits<std::uint32_t>::max()) ++streak_;
    const PacerMode& m = mode();
    const Duration target = slowed_ ? m.base_interval : m.min_interval;
    const std::uint32_t threshold = slowed_ ? config_.speedup_after_slowed : config_.speedup_after;
    if (streak_ < threshold) return;
    streak_ = 0;
    if (interval_ > target) {
        interval_ = std::max(interval_ / 2, target);
    } else if (slowed_) {
        slowed_ = false;
    }
}

void Pacer::slow_down() {
    const MonoTime now = clock_->monotonic();
    std::lock_guard lock(mutex_);
    ++refusals_;
    streak_ = 0;
    if (last_widening_) {
        const auto since = now > *last_widening_ ? now - *last_widening_ : MonoTime::duration{};
        if (since < config_.refusal_window) return;
    }
    last_widening_ = now;
    slowed_ = true;
    const PacerMode& m = mode();
    const Duration doubled = interval_ > Duration::max() / 2 ? Duration::max() : interval_ * 2;
    interval_ = std::min(std::max(doubled, m.base_interval),
                         saturating_times(m.base_interval, config_.max_slowdown));
}

Duration Pacer::interval() const {
    std::lock_guard lock(mutex_);
    return interval_;
}

void Pacer::set_fast(bool fast) {
    {
        std::lock_guard lock(mutex_);
        if (fast_ == fast) return;
        fast_ = fast;
        const Duration base = mode().base_interval;
        interval_ = slowed_ ? std::min(std::max(base, interval_),
                                       saturating_times(base, config_.max_slowdown))
                            : base;
        streak_ = 0;
    }
    released_.notify_all();
}

Pacer::Counts Pacer::counts() const {
    std::lock_guard lock(mutex_);
    return {in_flight_, granted_, refusals_, streak_, slowed_};
}

Result<HttpResponse, NetError> send_paced(const HttpClient& client, Pacer& pacer,
                                          const RequestSpec& spec, const RefusalTest& refused,
                                          std::stop_token stop) {
    std::uint32_t attempt = 0;
    while (true) {
        if (!pacer.acquire(stop)) {
            return unexpected(NetError::transport(std::string(kCancelledMessage)));
        }
        SlotGuard slot(pacer);
        auto sent = send_once(client, spec, stop);
        NetError error;
        bool refusal = false;
        bool answered = false;  // a 2xx response that is no refusal
        if (!sent) {
            error = std::move(sent.error());
        } else if (sent->status == 403 || sent->status == 429 || sent->status == 503) {
            refusal = true;
        } else if (sent->status >= 200 && sent->status <= 299) {
            refusal = refused && refused(*sent);
            answered = !refusal;
        } else {
            error = NetError::http_status(sent->status, std::move(sent->url));
        }
        if (refusal) {
            const Duration pause = sent->retry_after.value_or(kDefaultRefusalPause);
            error = NetError::blocked(sent->status, pause);
            log_event(LogLevel::warn, "netkit::client", "remote refused a paced request",
                      {{"status", std::to_string(sent->status)},
                       {"pause_secs",
                        std::to_string(
                            std::chrono::duration_cast<std::chrono::seconds>(pause).count())}});
        }
        slot.release();

        if (answered) {
            pacer.success();
            return std::move(*sent);
        }
        if (refusal) pacer.slow_down();

        if (!worth_retrying(error) || attempt >= client.max_retries()) {
            return unexpected(std::move(error));
        }
        ++attempt;
        log_event(LogLevel::debug, "netkit::client", "retrying paced request",
                  {{"url", spec.url},
                   {"retry", std::to_string(attempt)},
                   {"error", display_net_error(error)}});
        if (!client.clock().sleep_for(retry_delay(client, attempt), stop)) {
            return unexpected(NetError::transport(std::string(kCancelledMessage)));
        }
    }
}

}  // namespace vorlaquin::netkit
