// The start task of the local IPC server: publishes mcp.sock and mcp.token beside the database,
// logs the outcome, and hands the listener to AppState (which stops it at once when the exit has
// already begun).
#pragma once

#include <memory>

#include "startup.hpp"

namespace vorlaquin::engine {
class Runtime;
}

namespace vorlaquin::desktop {

class EngineIpcStarter final : public IpcStarter {
  public:
    explicit EngineIpcStarter(engine::Runtime& runtime) : runtime_(runtime) {}
    void start(const std::shared_ptr<AppState>& state) override;

  private:
    engine::Runtime& runtime_;
};

// The task's body, run on the caller's thread (tests).
void run_ipc_start(const std::shared_ptr<AppState>& state, engine::Runtime& runtime);

}  // namespace vorlaquin::desktop
