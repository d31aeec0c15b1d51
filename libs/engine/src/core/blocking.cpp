#include "vorlaquin/engine/blocking.hpp"

namespace vorlaquin::engine {

ApiError blocking_task_failed(std::string_view what) {
    return internal_error("blocking database task failed: " + std::string(what));
}

std::string current_failure_text() {
    try {
        throw;
    } catch (const std::exception& e) {
        return std::string("task panicked: ") + e.what();
    } catch (...) {
        return "task panicked: unknown failure";
    }
}

}  // namespace vorlaquin::engine
