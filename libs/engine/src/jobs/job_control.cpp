#include "vorlaquin/engine/job_control.hpp"

namespace vorlaquin::engine {

ApiStatus cancel_job(Engine&, std::string_view) {
    return unexpected(api_error(codes::unsupported, "job.stop is not available yet"));
}
ApiStatus cancel_job_token(Engine&, std::int64_t) {
    return unexpected(api_error(codes::unsupported, "job.stop is not available yet"));
}
ApiStatus resume_ai_pause(Engine&, std::string_view, std::optional<AiProviderId>) {
    return unexpected(api_error(codes::unsupported, "job.resume is not available yet"));
}

}  // namespace vorlaquin::engine
