// StartupError: why the start-up step could not bring the program up. Each variant has one message
// text; the start-up logs it as "startup failed", shows it in the error dialog and exits with 1.
#pragma once

#include <string>
#include <string_view>

namespace vorlaquin::desktop {

struct StartupError {
    enum class Kind {
        NoDataFolder,       // the platform's reason
        InvalidServerUrl,   // normalised URL text, reason
        ConfigUnreadable,   // path of config.json, reason
        CreateDataFolder,   // folder path, operating system's reason
        OpenDatabase,       // storage error text
        NetworkClient,      // client kit's error text
        EngineStart,        // API error message
        HostServicesSetup,  // reason
        AlreadyRunning,     // data folder, reason (second launch that could not hand over)
        InstanceLock,       // the step, path of the lock file, operating system's reason
    };

    Kind kind;
    std::string message;  // the complete, filled-in text

    static StartupError no_data_folder(std::string_view reason);
    static StartupError invalid_server_url(std::string_view url, std::string_view reason);
    static StartupError config_unreadable(std::string_view path, std::string_view reason);
    static StartupError create_data_folder(std::string_view path, std::string_view reason);
    static StartupError open_database(std::string_view storage_error);
    static StartupError network_client(std::string_view reason);
    static StartupError engine_start(std::string_view message);
    static StartupError host_services(std::string_view reason);
    static StartupError already_running(std::string_view data_dir, std::string_view reason);
    // The lock file could not be opened or locked for a reason other than another instance
    // holding it; `step` is "open" or "lock".
    static StartupError instance_lock(std::string_view step, std::string_view path,
                                      std::string_view reason);
};

}  // namespace vorlaquin::desktop
