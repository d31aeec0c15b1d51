// A bounded broadcast channel: every receiver sees every value sent after it subscribed, in send
// order. The channel keeps the newest `capacity` values; a receiver that falls further behind loses
// the oldest ones and its next receive reports how many, then continues with the oldest value still
// held. Sending never waits for receivers and never fails; with nobody subscribed a value is
// dropped.
//
// Thread-safe: any thread may send; each receiver is used by one thread at a time. The channel
// closes when its `BroadcastSender` is destroyed; receivers then drain what they have not read and
// are told `closed`.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace vorlaquin::engine {

template <class T>
class BroadcastReceiver;

namespace detail {
template <class T>
struct BroadcastState {
    explicit BroadcastState(std::size_t cap) : capacity(cap), slots(cap) {}
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t capacity;
    std::vector<std::optional<T>> slots;
    std::uint64_t next_seq = 0;  // sequence number of the next value sent
    std::size_t receivers = 0;
    bool closed = false;

    std::uint64_t oldest_held() const { return next_seq > capacity ? next_seq - capacity : 0; }
};
}  // namespace detail

// What a receive gives: a value, the number of values lost to lag, nothing yet, or the end.
template <class T>
struct Received {
    struct Lagged {
        std::uint64_t missed = 0;
    };
    struct Empty {};
    struct Closed {};
    std::variant<T, Lagged, Empty, Closed> value;

    const T* event() const { return std::get_if<T>(&value); }
    std::optional<std::uint64_t> lagged() const {
        if (const auto* l = std::get_if<Lagged>(&value)) return l->missed;
        return std::nullopt;
    }
    bool empty() const { return std::holds_alternative<Empty>(value); }
    bool closed() const { return std::holds_alternative<Closed>(value); }
};

template <class T>
class BroadcastSender {
  public:
    explicit BroadcastSender(std::size_t capacity)
        : state_(std::make_shared<detail::BroadcastState<T>>(capacity)) {}
    BroadcastSender(const BroadcastSender&) = delete;
    BroadcastSender& operator=(const BroadcastSender&) = delete;
    ~BroadcastSender() {
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
        }
        state_->changed.notify_all();
    }

    void send(T value) const {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->receivers == 0) return;
            auto& s = *state_;
            s.slots[s.next_seq % s.capacity] = std::move(value);
            ++s.next_seq;
        }
        state_->changed.notify_all();
    }

    BroadcastReceiver<T> subscribe() const { return BroadcastReceiver<T>(state_); }

    std::size_t receiver_count() const {
        std::lock_guard lock(state_->mutex);
        return state_->receivers;
    }

  private:
    std::shared_ptr<detail::BroadcastState<T>> state_;
};

template <class T>
class BroadcastReceiver {
  public:
    BroadcastReceiver(BroadcastReceiver&& other) noexcept
        : state_(std::move(other.state_)), next_(other.next_) {}
    BroadcastReceiver& operator=(BroadcastReceiver&&) = delete;
    BroadcastReceiver(const BroadcastReceiver&) = delete;
    ~BroadcastReceiver() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        --state_->receivers;
    }

    // Never waits: Empty when nothing new has been sent.
    Received<T> try_recv() {
        std::lock_guard lock(state_->mutex);
        return take_locked();
    }

    // Waits up to `timeout` for something to receive; Empty when the time ran out.
    Received<T> recv_for(std::chrono::milliseconds timeout) {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, timeout,
                                 [&] { return state_->closed || next_ < state_->next_seq; });
        return take_locked();
    }

  private:
    friend class BroadcastSender<T>;
    explicit BroadcastReceiver(std::shared_ptr<detail::BroadcastState<T>> state)
        : state_(std::move(state)) {
        std::lock_guard lock(state_->mutex);
        ++state_->receivers;
        next_ = state_->next_seq;
    }

    Received<T> take_locked() {
        auto& s = *state_;
        const std::uint64_t oldest = s.oldest_held();
        if (next_ < oldest) {
            const std::uint64_t missed = oldest - next_;
            next_ = oldest;
            return {typename Received<T>::Lagged{missed}};
        }
        if (next_ < s.next_seq) {
            T value = *s.slots[next_ % s.capacity];
            ++next_;
            return {std::move(value)};
        }
        if (s.closed) return {typename Received<T>::Closed{}};
        return {typename Received<T>::Empty{}};
    }

    std::shared_ptr<detail::BroadcastState<T>> state_;
    std::uint64_t next_ = 0;
};

}  // namespace vorlaquin::engine
