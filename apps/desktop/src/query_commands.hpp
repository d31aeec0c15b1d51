// Bodies of the read-only query commands that draw the window's main views. Each reads the
// arguments the table checked, runs its engine operation (a view on the blocking pool, or none),
// and writes the result straight to JSON text through the record writers: keys in declared order,
// no JSON tree in between. A result that cannot be written answers with a JSON string saying why.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "ui_commands.hpp"

namespace vorlaquin::desktop {

// `list_markets`: the store's market catalogue; touches neither the database nor the pool.
void list_markets_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply);

// `search_store`: the engine's store search query with the checked store, term, country and limit.
// The store clients wait on the network synchronously, so the query runs on the blocking pool and
// no runtime worker waits for the store.
void search_store_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply);

// `get_snapshot`: every project's card, the folders, the jobs worth showing and the settings.
void get_snapshot_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply);

// `get_board`: the keyword board of the project `projectId`; the view refuses an id that is not
// a positive integer and a project that does not exist.
void get_board_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply);

// `get_term`: the detail of keyword `keywordId` of project `projectId` in `market`.
void get_term_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply);

// `get_dashboard`: every tracked app's search measures, traffic and market scores.
void get_dashboard_body(const UiBodyContext& context, const nlohmann::json& args, UiReply reply);

// `get_app_insights`: one app's measures over a window of `days` (7 or 30; 7 when absent).
void get_app_insights_body(const UiBodyContext& context, const nlohmann::json& args,
                           UiReply reply);

}  // namespace vorlaquin::desktop
