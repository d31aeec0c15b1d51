// The engine's query entry for local IPC clients: `run_query` answers every method the IPC server
// does not serve itself. It looks the name up in the table of query methods, reads the method's
// parameters in a fixed order (the first that fails is the call's `invalid_input`, and nothing of
// the method runs), runs it and gives its result as a JSON value whose objects keep their keys in
// ascending byte order. Names the table lacks go to the protocol methods: `wait`, `dispatch` and
// any dotted name, run as a command of that type from an agent; anything else is `not_found`
// "unknown method \"{name}\"".
//
// Synchronous: it blocks while a method waits (network, database, `wait`'s polling), so the IPC
// server runs it on the blocking pool. It keeps nothing between calls; many may run at once.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/events.hpp"

namespace vorlaquin::engine {

class Engine;

ApiResult<nlohmann::json> run_query(Engine& engine, std::string_view method,
                                    const nlohmann::json& params);

// `wait`, `dispatch` and dotted command names; `not_found` for the rest.
ApiResult<nlohmann::json> run_protocol_method(Engine& engine, std::string_view method,
                                              const nlohmann::json& params);

// The limit of `wait` from its params: `timeoutMs` when it is a whole non-negative number (at
// most 600000), else 120000.
std::chrono::milliseconds wait_limit(const nlohmann::json& params);

struct WaitOutcome {
    bool idle = false;
    std::vector<Job> jobs;  // the snapshot's job list, read after the waiting ended
};

// Polls the job queue every 20 ms (waking the job pump each time) until no job is queued or
// running and no job task is in flight, or until `limit` has passed on the engine's monotonic
// clock. A failed count ends the waiting as not idle; a failed read of the job list fails the call.
ApiResult<WaitOutcome> wait_for_idle(Engine& engine, std::chrono::milliseconds limit);

}  // namespace vorlaquin::engine
