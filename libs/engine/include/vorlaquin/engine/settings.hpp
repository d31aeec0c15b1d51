// The settings document (`Settings`) as the engine reads it: the unsaved defaults, then the older
// single keys (`checks.auto_schedule`, `checks.auto_hour`, `markets.default.*`), then the stored
// JSON document of the key `app.settings` laid over them, objects merged member by member.
// The typed fields below are the ones the engine core reads; `document` keeps the whole merged
// object for the readers of the other members.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::engine {

class Engine;

inline constexpr std::string_view kSettingsKey = "app.settings";

struct Settings {
    std::uint32_t parallel_apps = 2;
    std::uint32_t ai_concurrency = 2;
    bool ai_log_full_text = false;
    bool check_speed_fast = false;
    std::optional<AiProviderId> ai_provider;
    std::optional<std::string> ai_model;
    std::string ai_effort = "medium";
    std::optional<std::string> ai_binary_path;
    bool ai_fallback = true;
    // The whole merged document, compact JSON.
    std::string document;
};

// Reads the document on an open connection. A stored value of the wrong shape is a storage JSON
// error naming the member.
storage::StorageResult<Settings> read_settings(storage::Connection& conn);
// The same under the engine's database lock, mapped to ApiError.
ApiResult<Settings> load_settings(Engine& engine);

// Applies what the engine itself keeps of the settings; run at start-up and after every save:
// the AI concurrency limit (1..4, 0 counts as 1), the AI call log's keep-full-text switch (off
// also wipes the stored answers and error details; a failure of that is logged, "could not clear
// AI call log text"), and the check speed, which goes to the request limiter and the Google Play
// pacer shared with the public store clients. Reports nothing.
void apply_settings(Engine& engine, const Settings& settings);

}  // namespace vorlaquin::engine
