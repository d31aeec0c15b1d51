#include "desktop_host.hpp"

#include "vorlaquin/base/log.hpp"

namespace vorlaquin::desktop {

Result<netkit::HttpClient, std::string> build_host_client(const netkit::ProxySetting& proxy,
                                                          int timeout_seconds) {
    netkit::HttpClientConfig config;
    config.user_agent = "Vorlaquin/" + std::string(app_version);
    config.proxy = proxy;
    config.request_timeout = std::chrono::seconds(timeout_seconds);
    config.max_retries = 0;
    auto client = netkit::build_http_client(std::move(config));
    if (!client) return unexpected(netkit::display_net_error(client.error()));
    return *client;
}

DesktopHost::DesktopHost(std::string feedback_url, netkit::HttpClient feedback_client,
                         std::string alert_email_url, netkit::HttpClient alert_email_client,
                         UpdaterConfig updater)
    : feedback_url_(std::move(feedback_url)),
      feedback_client_(std::move(feedback_client)),
      alert_email_url_(std::move(alert_email_url)),
      alert_email_client_(std::move(alert_email_client)),
      version_(app_version),
      updater_(std::move(updater)) {
    status_.current = version_;
}

Result<std::shared_ptr<DesktopHost>, StartupError> DesktopHost::build(
    const ServerUrl& server, const netkit::ProxySetting& proxy, UpdaterConfig updater) {
    auto feedback_url = server.join("v1/feedback");
    if (!feedback_url) {
        return unexpected(
            StartupError::host_services("feedback endpoint: " + feedback_url.error()));
    }
    auto feedback_client = build_host_client(proxy, feedback_timeout_seconds);
    if (!feedback_client) return unexpected(StartupError::host_services(feedback_client.error()));
    auto alert_url = server.join("v1/alerts/email");
    if (!alert_url) {
        return unexpected(
            StartupError::host_services("alert email endpoint: " + alert_url.error()));
    }
    auto alert_client = build_host_client(proxy, alert_email_timeout_seconds);
    if (!alert_client) return unexpected(StartupError::host_services(alert_client.error()));
    return std::shared_ptr<DesktopHost>(
        new DesktopHost(std::move(*feedback_url), std::move(*feedback_client),
                        std::move(*alert_url), std::move(*alert_client), std::move(updater)));
}

engine::UpdateStatus DesktopHost::current_update_status() {
    std::lock_guard lock(status_mutex_);
    return status_;
}

engine::ApiResult<engine::UpdateStatus> DesktopHost::check_updates() {
    auto checked = check_update_feed(updater_, feedback_client_, version_);
    engine::UpdateStatus status;
    status.current = version_;
    if (!checked) {
        status.state = engine::UpdateState::error;
        status.error = checked.error();
    } else if (checked->latest) {
        status.state = engine::UpdateState::available;
        status.latest = checked->latest;
        status.notes = checked->notes;
    }
    {
        std::lock_guard lock(status_mutex_);
        status_ = status;
    }
    if (!checked) return unexpected(engine::api_error("update_error", checked.error()));
    return status;
}

engine::ApiStatus DesktopHost::install_update() {
    return unexpected(engine::api_error(engine::codes::unsupported,
                                        "updates are installed with the system's package manager"));
}

engine::ApiStatus DesktopHost::send_feedback(engine::FeedbackReport) {
    return unexpected(
        engine::api_error(engine::codes::unsupported, "feedback cannot be sent from this build"));
}

void DesktopHost::notify(const std::string& title, const std::string&) {
    log_event(LogLevel::info, "vorlaquin_desktop_lib::host", "notification", {{"title", title}});
}

}  // namespace vorlaquin::desktop
