#include "desktop_host.hpp"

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
      updater_(std::move(updater)) {}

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

Result<UpdateCheckResult, std::string> DesktopHost::check_updates() const {
    return check_update_feed(updater_, feedback_client_, version_);
}

}  // namespace vorlaquin::desktop
