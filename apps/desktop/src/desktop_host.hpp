// The desktop's host services: the endpoints of the maker's server with their own HTTP clients
// (feedback, alert e-mail), the running version and the updater settings. The start-up builds it
// once and shares it between the engine and the shell.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "app_config.hpp"
#include "file_config.hpp"
#include "startup_error.hpp"
#include "update_check.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/engine/host.hpp"
#include "vorlaquin/netkit/client.hpp"

namespace vorlaquin::desktop {

inline constexpr int feedback_timeout_seconds = 60;
inline constexpr int alert_email_timeout_seconds = 30;

// A client with the user agent "Vorlaquin/<version>", the given whole-request time-out and the
// proxy mode; a proxy the client cannot use is the client kit's error text.
Result<netkit::HttpClient, std::string> build_host_client(const netkit::ProxySetting& proxy,
                                                          int timeout_seconds);

class DesktopHost final : public engine::HostServices {
  public:
    // Joins "v1/feedback" and "v1/alerts/email" to the server URL and builds their clients.
    // HostServicesSetup "host services: feedback endpoint: <reason>" (or "alert email endpoint: "),
    // or the client's error.
    static Result<std::shared_ptr<DesktopHost>, StartupError> build(
        const ServerUrl& server, const netkit::ProxySetting& proxy, UpdaterConfig updater);

    const std::string& feedback_url() const { return feedback_url_; }
    const std::string& alert_email_url() const { return alert_email_url_; }
    const std::string& version() const { return version_; }

    engine::UpdateStatus current_update_status() override;
    // The build's update feed through the host's client; the outcome becomes the current status.
    engine::ApiResult<engine::UpdateStatus> check_updates() override;
    // Installing is not offered on Linux: `unsupported`.
    engine::ApiStatus install_update() override;
    // Not offered yet: `unsupported`.
    engine::ApiStatus send_feedback(engine::FeedbackReport report) override;
    // No desktop notification service is used yet; the notice is logged.
    void notify(const std::string& title, const std::string& body) override;

  private:
    DesktopHost(std::string feedback_url, netkit::HttpClient feedback_client,
                std::string alert_email_url, netkit::HttpClient alert_email_client,
                UpdaterConfig updater);

    std::string feedback_url_;
    netkit::HttpClient feedback_client_;
    std::string alert_email_url_;
    netkit::HttpClient alert_email_client_;
    std::string version_;
    UpdaterConfig updater_;
    std::mutex status_mutex_;
    engine::UpdateStatus status_;
};

}  // namespace vorlaquin::desktop
