#include "vorlaquin/netkit/backoff.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"

namespace vorlaquin::netkit {

namespace {

// The first value of the header, when made only of printable ASCII and tabs, trimmed.
std::optional<std::string> header_text(const HeaderList& headers, std::string_view name) {
    for (const auto& [k, v] : headers) {
        if (!iequals_ascii(k, name)) continue;
        for (unsigned char c : v) {
            if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
        }
        return std::string(trim_ascii(v));
    }
    return std::nullopt;
}

bool is_retried_status(std::uint16_t status) {
    return status == 429 || status == 502 || status == 503 || status == 504;
}

}  // namespace

std::optional<Duration> read_header_seconds(const HeaderList& headers, std::string_view name) {
    auto text = header_text(headers, name);
    if (!text || !is_decimal_number(*text)) return std::nullopt;
    const double secs = std::strtod(text->c_str(), nullptr);
    if (!std::isfinite(secs) || secs < 0) return std::nullopt;
    const double ms = secs * 1000.0;
    if (ms >= static_cast<double>(std::numeric_limits<Duration::rep>::max())) return std::nullopt;
    return Duration{static_cast<Duration::rep>(std::llround(ms))};
}

std::optional<Duration> retry_after(const HeaderList& headers) {
    return read_header_seconds(headers, "retry-after");
}

std::optional<std::uint32_t> read_header_u32(const HeaderList& headers, std::string_view name) {
    auto text = header_text(headers, name);
    if (!text) return std::nullopt;
    std::string_view t = *text;
    if (t.starts_with('+')) t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return value;
}

Result<HttpResponse, NetError> send_with_backoff(
    const BackoffPolicy& policy, const std::function<Result<HttpResponse, NetError>()>& send,
    Clock& clock) {
    Duration delay = policy.initial_delay;
    for (std::uint32_t attempt = 0;; ++attempt) {
        auto response = send();
        if (!response) return response;
        const bool last = attempt >= policy.max_retries;
        if (last || !is_retried_status(response->status)) return response;
        Duration wait =
            retry_after(response->headers)
                .value_or(
                    read_header_seconds(response->headers, "ratelimit-reset").value_or(delay));
        wait = std::min(wait, policy.max_wait);
        log_event(LogLevel::debug, "netkit::backoff", "retrying after backoff",
                  {{"status", std::to_string(response->status)},
                   {"wait", std::to_string(wait.count()) + "ms"},
                   {"attempt", std::to_string(attempt)}});
        clock.sleep_for(wait);
        delay = std::min(delay * 2, policy.max_delay);
    }
}

void RateGate::wait_turn(Clock& clock) {
    std::lock_guard lock(mutex_);
    MonoTime now = clock.monotonic();
    if (next_allowed_ && *next_allowed_ > now) {
        clock.sleep_for(std::chrono::ceil<Duration>(*next_allowed_ - now));
        now = clock.monotonic();
    }
    next_allowed_ = now + spacing_;
}

void RateGate::note_quota(const BackoffPolicy& policy, const HeaderList& headers, Clock& clock) {
    auto remaining = read_header_u32(headers, "ratelimit-remaining");
    auto reset = read_header_seconds(headers, "ratelimit-reset");
    if (!remaining || !reset || *remaining >= policy.min_remaining) return;
    const Duration wait = std::min(*reset, policy.max_wait);
    std::lock_guard lock(mutex_);
    const MonoTime until = clock.monotonic() + wait;
    next_allowed_ = next_allowed_ ? std::max(*next_allowed_, until) : until;
}

std::optional<MonoTime> RateGate::next_allowed() const {
    std::lock_guard lock(mutex_);
    return next_allowed_;
}

}  // namespace vorlaquin::netkit
