// The program's spine: logging first, the single-instance service, the application context (built
// on a thread with an 8 MiB stack), then the window shell's event loop with the start-up step as
// its setup hook and the exit handling as its final event.
#pragma once

#include <functional>
#include <memory>

#include "app_config.hpp"
#include "single_instance.hpp"
#include "startup.hpp"
#include "window_shell.hpp"

namespace vorlaquin::desktop {

inline constexpr std::size_t context_thread_stack_bytes = 8 * 1024 * 1024;

// Builds the application context on a thread with an 8 MiB stack and waits for it. Ends the
// program on failure: "unable to create thread with 8MiB stack", or status 101 when building
// throws.
AppContext build_context_on_large_stack();

// A second launch on the same data folder: its arguments and folder have no effect; the main
// window comes forward.
void on_second_instance(WindowShell& shell, const SecondLaunch& launch);

// The loop's final event: marks AppState stopping, cancels the IPC listener, then stops the
// engine's background work without waiting. Nothing when AppState was never registered.
void handle_exit(const std::shared_ptr<AppState>& state);

// `main`'s body; gives the exit status.
int run();

}  // namespace vorlaquin::desktop
