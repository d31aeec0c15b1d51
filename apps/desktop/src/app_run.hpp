// The program's spine: logging first, the single-instance service, the application context (built
// on a thread with an 8 MiB stack), then the window shell's event loop with the start-up step as
// its setup hook and the exit handling as its final event.
#pragma once

#include <chrono>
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

// How long job bodies and other running work get to see their stop tokens once the exit handling
// has run. What has not ended by then is left behind: the process ends, and the next start
// queues the interrupted jobs again (a job the owner stopped is written `cancelled` first).
// Nothing is lost: the database is in WAL mode and every job write is one transaction.
inline constexpr std::chrono::milliseconds quit_grace{2000};

// Waits up to `grace` for the runtime's work and the background tasks to end; true when they
// did. `stop_again(step)` waits up to `step` for another stop request (a second Ctrl-C) and says
// whether one came; one ends the wait at once with false.
bool finish_within_grace(const engine::Runtime& runtime, const BackgroundTasks& tasks,
                         std::chrono::milliseconds grace,
                         const std::function<bool(std::chrono::milliseconds)>& stop_again);

struct RunOptions {
    // See StartInputs::install_job_bodies.
    std::function<void(engine::Engine&)> install_job_bodies;
    std::chrono::milliseconds quit_grace = desktop::quit_grace;
};

// `main`'s body; gives the exit status. When running work outlives the quit's grace the process
// ends from here with that status.
int run(const RunOptions& options = {});

}  // namespace vorlaquin::desktop
