// Runs blocking reads on a few threads of their own: at most `limit` at a time, started in input
// order, with the results kept in input order.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

namespace vorlaquin::console_apple {

// `read(i)` for every i below `count`; gives the results by index once all have finished.
template <class Read>
auto run_bounded_in_order(std::size_t count, std::size_t limit, Read read)
    -> std::vector<decltype(read(std::size_t{0}))> {
    using Value = decltype(read(std::size_t{0}));
    std::vector<std::optional<Value>> slots(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            slots[i].emplace(read(i));
        }
    };
    const std::size_t workers = std::min(count, std::max<std::size_t>(limit, 1));
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) threads.emplace_back(work);
    for (auto& thread : threads) thread.join();
    std::vector<Value> out;
    out.reserve(count);
    for (auto& slot : slots) out.push_back(std::move(*slot));
    return out;
}

}  // namespace vorlaquin::console_apple
