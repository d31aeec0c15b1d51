// `run_blocking`: how a caller on the async runtime runs database work (a view, a command) without
// holding up the runtime. The work moves to the blocking pool with a shared engine handle, runs
// once, and its outcome goes to `done` on the pool thread that ran it; nothing waits in between.
//
// A work that throws gives `internal` "blocking database task failed: <what>" instead of an
// outcome, so `done` is called exactly once either way. The helper takes no lock: the work takes
// the database lock for its own reads. A caller that has gone away by then still sees its work run
// to the end; `done` decides what to do with the outcome.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/runtime.hpp"

namespace vorlaquin::engine {

class Engine;

// The error that stands in for the outcome of a work that ended abnormally.
ApiError blocking_task_failed(std::string_view what);

// The description of the exception being handled ("unknown failure" when it is no std::exception).
std::string current_failure_text();

// `work` is called as `work(Engine&)` and gives an ApiResult<T>; `done` receives that result.
template <class Work, class Done>
void run_blocking(Runtime& runtime, std::shared_ptr<Engine> engine, Work work, Done done) {
    runtime.spawn_blocking(
        [engine = std::move(engine), work = std::move(work), done = std::move(done)]() mutable {
            using Outcome = decltype(work(*engine));
            auto outcome = [&]() -> Outcome {
                try {
                    return work(*engine);
                } catch (...) {
                    return unexpected(blocking_task_failed(current_failure_text()));
                }
            }();
            done(std::move(outcome));
        });
}

}  // namespace vorlaquin::engine
