// One running instance per data folder. The instance holds an exclusive lock on
// `<data folder>/vorlaquin.lock` for its whole life and takes hand-over requests on the Unix socket
// `<data folder>/instance.sock`. A second launch on the same folder asks the running one to show
// its main window and ends; two engines never share one database (each would requeue the other's
// running jobs and publish them twice).
//
// The socket lives in the 0700 data folder, and the instance also checks that each peer runs as
// the same user.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "startup_error.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::desktop {

inline constexpr const char* instance_lock_name = "vorlaquin.lock";
inline constexpr const char* instance_socket_name = "instance.sock";

// The arguments and working folder of a second launch.
struct SecondLaunch {
    std::vector<std::string> args;
    std::string cwd;
};

class SingleInstance {
  public:
    using Callback = std::function<void(const SecondLaunch&)>;

    // What `acquire` found: this process is the instance, or it handed its launch over.
    struct HandedOver {};
    using Outcome = std::variant<SingleInstance, HandedOver>;

    // Creates the data folder (0700) when missing and takes the lock. When another process holds
    // it, sends it `launch` and waits up to `answer_timeout` for its answer: HandedOver on success,
    // AlreadyRunning when it does not answer. CreateDataFolder when the folder cannot be made;
    // InstanceLock, naming the lock file and the reason, when it cannot be opened or locked for
    // any other reason (a folder the user cannot write, for example).
    static Result<Outcome, StartupError> acquire(
        const std::filesystem::path& data_dir, const SecondLaunch& launch,
        std::chrono::milliseconds answer_timeout = std::chrono::seconds(5));

    SingleInstance(SingleInstance&&) noexcept;
    SingleInstance& operator=(SingleInstance&&) noexcept;
    // Stops serving, removes the socket file and releases the lock.
    ~SingleInstance();

    // Starts taking hand-over requests on a thread of its own; `on_second_launch` runs there for
    // each. A socket that cannot be set up is logged and leaves the lock in place.
    void serve(Callback on_second_launch);

  private:
    struct State;
    explicit SingleInstance(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vorlaquin::desktop
