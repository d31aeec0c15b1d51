// HostServices: what only the desktop shell can do (updates, feedback, OS notifications, alert
// e-mail through the maker's server, asking the owner for approval). The engine never calls the
// window directly; the desktop implements this interface and attaches it with `with_host`.
// Without a desktop the engine uses `HeadlessHost`.
//
// Implementations are shared and thread-safe. `current_update_status` and `notify` return at once;
// the other operations may take long (network, dialogs) and block the calling thread, so async code
// calls them from the blocking pool.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"

namespace vorlaquin::engine {

enum class UpdateState { idle, checking, available, downloading, ready, error };
std::string_view update_state_name(UpdateState state);

struct UpdateStatus {
    UpdateState state = UpdateState::idle;
    std::string current;  // the running version
    std::optional<std::string> latest;
    std::optional<std::string> notes;
    std::optional<double> progress;  // download progress in percent
    std::optional<std::string> error;
    friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

struct FeedbackReport {
    std::string kind;  // "bug" or "idea"
    std::string message;
    std::optional<std::string> email;
    std::optional<std::string> diagnostics;
    std::optional<std::string> screenshot_png_base64;
};

struct AlertMail {
    std::string title;
    std::vector<std::string> lines;
};

// An AI agent's request that needs the owner's approval.
struct ConfirmRequest {
    std::string tool;
    std::string summary;
};

class HostServices {
  public:
    virtual ~HostServices() = default;
    virtual UpdateStatus current_update_status() = 0;
    virtual ApiResult<UpdateStatus> check_updates() = 0;
    virtual ApiStatus install_update() = 0;
    virtual ApiStatus send_feedback(FeedbackReport report) = 0;
    virtual void notify(const std::string& title, const std::string& body) = 0;
    // Default: refused with `unsupported` "alert emails are sent by the desktop app".
    virtual ApiStatus send_alert_email(const AlertMail& mail);
    // Default: no.
    virtual bool confirm(const ConfirmRequest& request);
};

// The host of an engine without a desktop: reports its own version as current, ignores
// notifications, refuses updates, feedback and alert e-mail with `unsupported`, answers no.
class HeadlessHost final : public HostServices {
  public:
    explicit HeadlessHost(std::string version) : version_(std::move(version)) {}
    UpdateStatus current_update_status() override;
    ApiResult<UpdateStatus> check_updates() override;
    ApiStatus install_update() override;
    ApiStatus send_feedback(FeedbackReport report) override;
    void notify(const std::string& title, const std::string& body) override;

  private:
    std::string version_;
};

// The version the headless host reports.
inline constexpr std::string_view kHeadlessVersion = "0.10.0";

}  // namespace vorlaquin::engine
