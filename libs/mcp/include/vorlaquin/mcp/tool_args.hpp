// Small pure helpers of the tool layer: the cut of long result texts, the lower-casing of market
// codes in a call's arguments, the `wait_for_jobs` stop condition and the readers of tool arguments
// and job records. Lengths are counted in characters (Unicode scalar values), never bytes. None of
// them keeps state or takes a lock; only `required_str_arg` reports an error.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/mcp/errors.hpp"

namespace vorlaquin::mcp {

// The text unchanged when it has at most `max_chars` characters, else its first `max_chars`
// characters followed by "… [<total> chars total]".
std::string truncate_text(std::string_view text, std::size_t max_chars);
// The first `n` characters of the text (all of it when shorter).
std::string first_chars(std::string_view text, std::size_t n);

// One member of a call's arguments with its market codes lower-cased: a text `market` or `country`,
// and the text elements of a `markets` array. Any other member comes back as it was.
std::pair<std::string, nlohmann::json> fold_market_arg(std::string key, nlohmann::json value);
// The pass over a call's top-level arguments that runs before every tool, `fold_market_arg` on
// each member in order; arguments that are not an object (absent, null) become {}.
nlohmann::json normalize_arguments(const nlohmann::json& arguments);

// True when a wait on `jobs` (the snapshot's job values) is over: with `job_id`, once that job is
// finished or no longer listed; without it, once nothing is queued or running, or a job finished
// that was not yet finished when the wait began (`finished_before`).
bool jobs_wait_done(const nlohmann::json& jobs, const std::optional<std::string>& job_id,
                    const std::set<std::string>& finished_before);

// The member's text; the `invalid_input` error "missing \"<name>\"" when it is absent or not a
// string.
Result<std::string, BridgeError> required_str_arg(const nlohmann::json& arguments,
                                                  std::string_view name);
// The member when it is a non-negative whole JSON number, else `fallback`.
std::uint64_t uint_arg_or(const nlohmann::json& arguments, std::string_view name,
                          std::uint64_t fallback);
// True for an object whose `status` is exactly "done", "failed" or "stopped".
bool job_is_finished(const nlohmann::json& job);
// The job's `id` when it is a string, else "".
std::string job_id_text(const nlohmann::json& job);
// Thins the `trend` member of an object to weekly points; the value is returned, changed or not.
nlohmann::json thin_trend(nlohmann::json value);

}  // namespace vorlaquin::mcp
