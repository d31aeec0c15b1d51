#include "startup_error.hpp"

#include <fmt/format.h>

namespace vorlaquin::desktop {

namespace {
StartupError make(StartupError::Kind kind, std::string message) {
    return {kind, std::move(message)};
}
}  // namespace

StartupError StartupError::no_data_folder(std::string_view reason) {
    return make(Kind::NoDataFolder, fmt::format("cannot locate the app data folder: {}", reason));
}
StartupError StartupError::invalid_server_url(std::string_view url, std::string_view reason) {
    return make(Kind::InvalidServerUrl,
                fmt::format("invalid VORLAQUIN_SERVER_URL / serverUrl `{}`: {}", url, reason));
}
StartupError StartupError::config_unreadable(std::string_view path, std::string_view reason) {
    return make(Kind::ConfigUnreadable, fmt::format("cannot read {}: {}", path, reason));
}
StartupError StartupError::create_data_folder(std::string_view path, std::string_view reason) {
    return make(Kind::CreateDataFolder,
                fmt::format("cannot create the data folder {}: {}", path, reason));
}
StartupError StartupError::open_database(std::string_view storage_error) {
    return make(Kind::OpenDatabase, fmt::format("cannot open the database: {}", storage_error));
}
StartupError StartupError::network_client(std::string_view reason) {
    return make(Kind::NetworkClient, fmt::format("cannot start the network client: {}", reason));
}
StartupError StartupError::engine_start(std::string_view message) {
    return make(Kind::EngineStart, fmt::format("cannot start the engine: {}", message));
}
StartupError StartupError::host_services(std::string_view reason) {
    return make(Kind::HostServicesSetup, fmt::format("host services: {}", reason));
}
StartupError StartupError::already_running(std::string_view data_dir, std::string_view reason) {
    return make(Kind::AlreadyRunning,
                fmt::format("Vorlaquin is already running on the data folder {} and did not "
                            "answer ({}); not starting a second copy on the same database",
                            data_dir, reason));
}
StartupError StartupError::instance_lock(std::string_view step, std::string_view path,
                                         std::string_view reason) {
    return make(Kind::InstanceLock,
                fmt::format("cannot {} the lock file {}: {}", step, path, reason));
}

}  // namespace vorlaquin::desktop
