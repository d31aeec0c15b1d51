#include "core/runtime_impl.hpp"

#include <algorithm>

namespace vorlaquin::engine {

Runtime::Impl::Impl(std::size_t threads)
    : work(boost::asio::make_work_guard(io)), blocking(std::max<std::size_t>(threads, 2)) {
    loop = std::thread([this] { io.run(); });
}

Runtime::Impl::~Impl() {
    work.reset();
    io.stop();
    if (loop.joinable()) loop.join();
    blocking.stop();
    blocking.join();
}

Runtime::Runtime(std::size_t blocking_threads) : impl_(std::make_unique<Impl>(blocking_threads)) {}

Runtime::~Runtime() = default;

void Runtime::spawn_blocking(std::function<void()> work) {
    boost::asio::post(impl_->blocking, std::move(work));
}

void Runtime::post(std::function<void()> work) {
    boost::asio::post(impl_->io, std::move(work));
}

}  // namespace vorlaquin::engine
