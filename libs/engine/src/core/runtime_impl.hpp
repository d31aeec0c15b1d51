// The runtime's Boost.Asio parts, for the engine's own sources only.
#pragma once

#include <optional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "vorlaquin/engine/runtime.hpp"

namespace vorlaquin::engine {

struct Runtime::Impl {
    explicit Impl(std::size_t threads);
    ~Impl();

    boost::asio::io_context io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    boost::asio::thread_pool blocking;
    std::thread loop;
};

}  // namespace vorlaquin::engine
