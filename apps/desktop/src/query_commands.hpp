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

}  // namespace vorlaquin::desktop
