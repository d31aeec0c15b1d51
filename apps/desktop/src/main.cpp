// vorlaquin-desktop entry point.
#include "vorlaquin/base/log.hpp"

int main() {
    vorlaquin::log_event(vorlaquin::LogLevel::info, "desktop", "vorlaquin-desktop starting");
    return 0;
}
