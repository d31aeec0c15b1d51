// The condensed results of the read tools: what an agent receives in place of the app's large
// query results (the overview snapshot, the project board, one keyword in one market, markets, AI
// providers, rank alerts and the assistant thread).
//
// Every summary is a pure function: it reads the app's JSON loosely (a member that is missing or of
// another type counts as absent), keeps no state, takes no lock and never fails. Members written
// as null are removed by the server before the agent sees the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vorlaquin::mcp {

// The field legend shared by the board and keyword detail summaries.
std::string_view board_legend();

// --- Overview -------------------------------------------------------------------------------

// Projects pass when each set field equals (byte for byte) the project's member of that name.
struct OverviewFilter {
    std::optional<std::string> store;
    std::optional<std::string> folder_id;
    std::optional<std::string> kind;
};

// The `get_overview` result: projects, folders, active and the 5 latest finished jobs, the key
// settings and, when the alert list is given, the number of unread alerts.
nlohmann::json summarize_overview(const nlohmann::json& snapshot, const nlohmann::json* alerts,
                                  const OverviewFilter& filter);
// The picked project objects of the projects that pass the filter, in snapshot order.
nlohmann::json filter_overview_projects(const nlohmann::json& projects,
                                        const OverviewFilter& filter);
// True when finished job `a` is listed before `b`: greater `finishedAt` text first, none last.
bool recent_job_order(const nlohmann::json& a, const nlohmann::json& b);

// --- Board ----------------------------------------------------------------------------------

// One board cell condensed for an agent; `label` is the keyword's label ("" when it has none).
nlohmann::json condense_cell(const nlohmann::json& cell, std::string_view label);

struct BoardSummaryOptions {
    std::string section = "active";  // active, listing, idea, hidden or all
    std::string sort = "board";      // board, opportunity, rank, estVolume or popularity
    std::optional<std::vector<std::string>> markets;  // codes to show, compared byte for byte
    std::uint64_t limit = 150;                        // rows per section
};

// The `get_project_board` result: shown markets, the selected sections' rows sorted and capped,
// the project, up to 10 competitors and the legend.
nlohmann::json summarize_board(const nlohmann::json& board, const BoardSummaryOptions& options);
// The ascending sort key of one condensed row under a `sort` option (rows without a value last).
double board_row_sort_key(const nlohmann::json& row, std::string_view sort);

// --- Keyword detail -------------------------------------------------------------------------

// The `get_term_detail` result: the `history_points` latest history points, the first `top_apps`
// ranking apps, the condensed current cell and where the estimates came from.
nlohmann::json summarize_term(const nlohmann::json& term, std::uint64_t history_points,
                              std::uint64_t top_apps);

// --- Markets, AI providers, rank alerts, assistant thread -----------------------------------

// The `list_markets` result; `featured_only` keeps only markets whose `featured` is true.
nlohmann::json summarize_markets(const nlohmann::json& markets, bool featured_only);
// One market object; `featured_total` is the featured markets' platform users over the whole list.
nlohmann::json summarize_market(const nlohmann::json& market, double featured_total);
// The `get_ai_status` result.
nlohmann::json summarize_ai_status(const nlohmann::json& statuses);
// The `list_rank_alerts` result.
nlohmann::json summarize_rank_alerts(const nlohmann::json& alerts, bool unread_only,
                                     const std::optional<std::string>& project_id,
                                     std::uint64_t limit);
// The `get_assistant_thread` result with the last `last_messages` messages.
nlohmann::json summarize_assistant_thread(const nlohmann::json& thread,
                                          std::uint64_t last_messages);

}  // namespace vorlaquin::mcp
