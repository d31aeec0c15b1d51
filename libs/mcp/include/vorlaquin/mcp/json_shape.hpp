// Helpers that condense the app's JSON for an agent. They read their input loosely (a member that
// is missing or of another type counts as absent) and never fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vorlaquin::mcp {

// (source member, output member) pairs for `pick_fields`.
using FieldMap = std::vector<std::pair<std::string_view, std::string_view>>;

// A new object holding, in table order, each source member that is present and not null under its
// output name. A source that is not an object gives {}.
nlohmann::json pick_fields(const nlohmann::json& source, const FieldMap& fields);
// One job of the app's snapshot, condensed, with `progress` "done/total" when total is above 0.
nlohmann::json summarize_job(const nlohmann::json& job);
// The condensed queued or running jobs, in input order, of one project when `project_id` is given.
nlohmann::json active_jobs(const nlohmann::json& jobs,
                           const std::optional<std::string>& project_id);
// The value with every null object member removed, at every depth.
nlohmann::json strip_nulls(nlohmann::json value);
// Of an array of n elements keeps those at index i with (n - 1 - i) mod 7 = 0; other values stay.
void weekly_points(nlohmann::json& value);
// A JSON number taken as a double and rounded to one decimal (halves away from zero); null when it
// is not a number or the result is not finite.
nlohmann::json round1(const nlohmann::json& number);

}  // namespace vorlaquin::mcp
