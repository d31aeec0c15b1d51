#include "vorlaquin/engine/runtime.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kRuntimeTarget = "engine::runtime";

// Work that throws must not take the thread (and with it the process) down.
template <class F>
void run_guarded(F& work) {
    try {
        work();
    } catch (const std::exception& e) {
        log_event(LogLevel::error, kRuntimeTarget, "background work failed", {{"error", e.what()}});
    } catch (...) {
        log_event(LogLevel::error, kRuntimeTarget, "background work failed",
                  {{"error", "unknown failure"}});
    }
}

void log_no_thread(const std::system_error& e) {
    log_event(LogLevel::error, kRuntimeTarget, "cannot start a thread", {{"error", e.what()}});
}

}  // namespace

// Pool workers and threads of their own hold the Impl until their last step, so its lock and
// condition outlive every thread that may still touch them.
struct Runtime::Impl : std::enable_shared_from_this<Runtime::Impl> {
    explicit Impl(std::size_t core) : core_threads(std::max<std::size_t>(core, 1)) {
        io.emplace();
        work.emplace(boost::asio::make_work_guard(*io));
        loop = std::thread([this] { io->run(); });
    }

    void spawn_blocking(std::function<void()> step) {
        bool start = false;
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            queue.push_back(std::move(step));
            // Each idle thread takes one queued step; a step beyond those gets a thread.
            if (queue.size() > idle && pool_threads < kMaxBlockingThreads) {
                ++pool_threads;
                start = true;
            }
        }
        work_ready.notify_one();
        if (!start) return;
        try {
            std::thread([self = shared_from_this()] { self->pool_worker(); }).detach();
        } catch (const std::system_error& e) {
            log_no_thread(e);
            std::lock_guard lock(mutex);
            --pool_threads;
            changed.notify_all();
        }
    }

    void pool_worker() {
        std::unique_lock lock(mutex);
        while (true) {
            if (!queue.empty()) {
                auto step = std::move(queue.front());
                queue.pop_front();
                ++busy;
                lock.unlock();
                run_guarded(step);
                step = nullptr;  // its captures go before the runtime may end
                lock.lock();
                --busy;
                changed.notify_all();
                continue;
            }
            if (stopping) break;
            ++idle;
            const bool woken = work_ready.wait_for(lock, kBlockingKeepAlive,
                                                   [&] { return stopping || !queue.empty(); });
            --idle;
            if (!woken && pool_threads > core_threads) break;
        }
        --pool_threads;
        changed.notify_all();
    }

    bool spawn_thread(std::function<void(std::stop_token)> body) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return false;
            ++own_threads;
        }
        try {
            std::thread([self = shared_from_this(), body = std::move(body),
                         token = own_stop.get_token()]() mutable {
                auto step = [&] { body(token); };
                run_guarded(step);
                body = nullptr;
                std::lock_guard lock(self->mutex);
                --self->own_threads;
                self->changed.notify_all();
            }).detach();
        } catch (const std::system_error& e) {
            log_no_thread(e);
            std::lock_guard lock(mutex);
            --own_threads;
            changed.notify_all();
            return false;
        }
        return true;
    }

    std::size_t active_locked() const { return queue.size() + busy + own_threads; }

    void shutdown() {
        own_stop.request_stop();
        std::deque<std::function<void()>> dropped;
        {
            std::unique_lock lock(mutex);
            stopping = true;
            dropped.swap(queue);
        }
        work_ready.notify_all();
        dropped.clear();
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return pool_threads == 0 && own_threads == 0; });
        }
        work.reset();
        io->stop();
        if (loop.joinable()) loop.join();
        // Steps posted but never run go now, while everything they hold still exists.
        io.reset();
    }

    const std::size_t core_threads;
    std::optional<boost::asio::io_context> io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::thread loop;

    mutable std::mutex mutex;
    std::condition_variable work_ready;       // a step was queued, or the runtime ends
    mutable std::condition_variable changed;  // a step or a thread ended
    std::deque<std::function<void()>> queue;
    std::size_t pool_threads = 0;
    std::size_t idle = 0;
    std::size_t busy = 0;
    std::size_t own_threads = 0;
    bool stopping = false;
    std::stop_source own_stop;
};

Runtime::Runtime(std::size_t core_threads) : impl_(std::make_shared<Impl>(core_threads)) {}

Runtime::~Runtime() {
    impl_->shutdown();
}

void Runtime::spawn_blocking(std::function<void()> work) {
    impl_->spawn_blocking(std::move(work));
}

void Runtime::post(std::function<void()> work) {
    boost::asio::post(*impl_->io, std::move(work));
}

bool Runtime::spawn_thread(std::function<void(std::stop_token)> work) {
    return impl_->spawn_thread(std::move(work));
}

std::size_t Runtime::active_work() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->active_locked();
}

bool Runtime::wait_idle_until(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_until(lock, deadline, [&] { return impl_->active_locked() == 0; });
}

EitherStop::EitherStop(std::stop_token a, std::stop_token b)
    : on_a_(std::move(a), Request{&source_}), on_b_(std::move(b), Request{&source_}) {}

}  // namespace vorlaquin::engine
