// Readers of the app's job records: the condensed job an agent sees and the active-job list.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace vorlaquin::mcp {

using FieldTable = std::span<const std::pair<std::string_view, std::string_view>>;

// The members of `value` named in the table (source, output), skipping absent and null ones.
nlohmann::json pick_fields(const nlohmann::json& value, FieldTable table);

// One job for agents: its main members and "progress" "<done>/<total>" when total is above 0.
nlohmann::json summarize_job(const nlohmann::json& job);

// The queued and running jobs, of one project when given, each summarised.
nlohmann::json active_jobs(const nlohmann::json& jobs, std::optional<std::string_view> project_id);

}  // namespace vorlaquin::mcp
