#include "vorlaquin/engine/host.hpp"

#include <array>

namespace vorlaquin::engine {

namespace {
constexpr std::array<std::string_view, 6> kUpdateStateNames{"idle",        "checking", "available",
                                                            "downloading", "ready",    "error"};
}

std::string_view update_state_name(UpdateState state) {
    return kUpdateStateNames[static_cast<std::size_t>(state)];
}

ApiStatus HostServices::send_alert_email(const AlertMail&) {
    return unexpected(api_error(codes::unsupported, "alert emails are sent by the desktop app"));
}

bool HostServices::confirm(const ConfirmRequest&) {
    return false;
}

UpdateStatus HeadlessHost::current_update_status() {
    return UpdateStatus{.state = UpdateState::idle, .current = version_};
}

ApiResult<UpdateStatus> HeadlessHost::check_updates() {
    return current_update_status();
}

ApiStatus HeadlessHost::install_update() {
    return unexpected(api_error(codes::unsupported, "updates are handled by the desktop app"));
}

ApiStatus HeadlessHost::send_feedback(FeedbackReport report) {
    (void)report;  // released unsent
    return unexpected(api_error(codes::unsupported, "feedback is sent by the desktop app"));
}

void HeadlessHost::notify(const std::string&, const std::string&) {}

}  // namespace vorlaquin::engine
