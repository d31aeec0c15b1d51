// The system commands built so far: the job commands (`job.stop`, `job.resume`, `jobs.clear`),
// the settings save (`settings.save`) and the host's update commands (`updates.check`,
// `updates.install`), which with `mcp.http.set`, `mcp.http.rotate` and `feedback.send` go to the
// host rather than through the dispatcher.
//
// They behave the same for every origin; the agent gate has run before them. Commands whose
// handling is not built yet answer `unsupported` "<wire name> is not available yet". Synchronous:
// host operations block the calling thread.
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/action_kind.hpp"
#include "vorlaquin/engine/wire/connection_commands.hpp"
#include "vorlaquin/engine/wire/store_commands.hpp"

namespace vorlaquin::engine {

// Success announces no particular project (an empty list), so every view reloads.
HandlerResult run_command(Engine& engine, const JobStop& command);
HandlerResult run_command(Engine& engine, const JobResume& command);
HandlerResult run_command(Engine& engine, const JobsClear& command);
// Saves the patch under the database lock (`apply_settings_patch`; a refusal or failure is
// returned unchanged and nothing else happens), then applies the new document to the engine and
// wakes the job pump.
HandlerResult run_command(Engine& engine, const SettingsSave& command);

// Whether the command goes to `dispatch_system` rather than through the dispatcher.
bool is_host_system_command(ActionKind kind);

// `updates.check` asks the host and publishes the status it gives ("updates://changed");
// `updates.install` asks the host to install. A host error is returned unchanged.
ApiStatus run_host_command(Engine& engine, const UpdatesCheck& command);
ApiStatus run_host_command(Engine& engine, const UpdatesInstall& command);

// `unsupported` "<wire name> is not available yet": the answer of a command whose handling is
// not built yet.
ApiError not_available_yet(ActionKind kind);

}  // namespace vorlaquin::engine
