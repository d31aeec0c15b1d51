// One AI call as every provider receives it: the prompts, the JSON Schema the answer must match,
// attached images and the per-call settings (model, effort, time limit), plus the ids the call log
// records. `AiCallOptions` is what a caller passes when it builds a request.
//
// Plain values; a request is copied whole when a copy is needed (its schema is shared, never
// changed).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::ai {

class AiProvider;

inline constexpr std::chrono::seconds kDefaultTimeLimit{240};
// The priority of AI calls made inside jobs and of calls made with the default options.
inline constexpr std::uint8_t kNormalPriority = 1;

struct AiImage {
    std::string media_type;  // e.g. "image/jpeg"
    std::string data;        // the image bytes
    friend bool operator==(const AiImage&, const AiImage&) = default;
};

// What a job does when one of its AI calls ran out of usage: waits out the limit, then gives the
// provider to go on with (null: the same one) or the error to give up with. Blocks its thread.
using AiPauseHook =
    std::function<Result<std::shared_ptr<AiProvider>, AiError>(const AiError& error)>;

// A cancellation of its own that also fires when `parent` fires; firing it leaves the parent
// alone. Not movable (the link points at its source): hold it by handle.
class ChildCancellation {
  public:
    explicit ChildCancellation(std::stop_token parent)
        : link_(std::move(parent), Forward{&source_}) {}
    std::stop_token token() const { return source_.get_token(); }
    void cancel() { source_.request_stop(); }

  private:
    struct Forward {
        std::stop_source* target;
        void operator()() const noexcept { target->request_stop(); }
    };
    std::stop_source source_;
    std::stop_callback<Forward> link_;
};

struct AiCallOptions {
    std::optional<std::int64_t> project_id;            // call log only
    std::optional<std::int64_t> job_id;                // call log only
    std::optional<std::string> model;                  // none: the provider's configured model
    std::optional<std::string> effort;                 // none: the provider's configured effort
    std::optional<std::chrono::milliseconds> timeout;  // none: 240 seconds
    std::stop_token cancel;
    // Keeps `cancel` alive and linked when it is a child of a job's token.
    std::shared_ptr<ChildCancellation> cancel_link;
    AiPauseHook pause_hook;  // empty outside jobs
    std::uint8_t priority = kNormalPriority;
};

// The options of an AI call that no job makes: no ids, no overrides, a token nothing else holds
// (so the call is never cancelled), no pause hook, priority 1.
AiCallOptions default_call_options();

struct AiRequest {
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> job_id;
    std::optional<std::string> task;  // e.g. "keywords.listing"; call log only
    std::string system;
    std::string prompt;
    std::vector<AiImage> images;
    std::optional<std::string> model;
    std::optional<std::string> effort;
    std::chrono::milliseconds timeout{kDefaultTimeLimit};
    std::shared_ptr<const nlohmann::json> schema;  // never null in a built request
};

// Copies ids, model, effort and time limit from the options (240 seconds when they give none);
// no images.
AiRequest new_ai_request(const AiCallOptions& options, std::optional<std::string> task,
                         std::string system, std::string prompt, nlohmann::json schema);

// The content of an Anthropic Messages API user message: the prompt as a JSON string without
// images; with images, one base64 image block per image followed by one text block.
nlohmann::json message_content(const AiRequest& request);

// One path per image in `folder`: "image-{n}.jpg" for "image/jpeg", "image-{n}.png" otherwise,
// n from 1.
std::vector<std::filesystem::path> image_file_names(const std::filesystem::path& folder,
                                                    const std::vector<AiImage>& images);

}  // namespace vorlaquin::ai
