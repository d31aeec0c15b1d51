// The connection commands: connecting, testing and removing developer-console accounts (App Store
// Connect API keys, Google Play service accounts), adding a Play package to a Play account,
// connecting and removing keyword-popularity sources, refreshing a project's store analytics and
// connecting its Play reports bucket. From the window and from agents alike.
//
// Credentials are tested against the store's or source's API before anything is stored; a secret is
// written to the keychain before its account row, and a connect whose row cannot be saved deletes
// the secret it wrote. Secrets never reach an error, a log event or an answer. Success announces an
// empty list (every view reloads), or the project for the two analytics commands. Synchronous:
// tests send requests, so callers run commands on the blocking pool.
#pragma once

#include "vorlaquin/engine/commands/handler.hpp"
#include "vorlaquin/engine/wire/alert_commands.hpp"
#include "vorlaquin/engine/wire/connection_commands.hpp"

namespace vorlaquin::engine {

struct Action;

HandlerResult run_command(Engine& engine, const ConsoleConnect& command);
HandlerResult run_command(Engine& engine, const ConsoleTest& command);
HandlerResult run_command(Engine& engine, const ConsoleDisconnect& command);
HandlerResult run_command(Engine& engine, const ConsolePackagesAdd& command);
HandlerResult run_command(Engine& engine, const PopularityConnect& command);
HandlerResult run_command(Engine& engine, const PopularityDisconnect& command);
HandlerResult run_command(Engine& engine, const AnalyticsRefresh& command);
HandlerResult run_command(Engine& engine, const AnalyticsConnect& command);

// Routes the eight connection commands to their handlers; any other command is `internal`
// "{wire name} reached the wrong dispatch handler".
HandlerResult dispatch_connection_action(Engine& engine, const Action& action);

}  // namespace vorlaquin::engine
