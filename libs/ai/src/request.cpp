#include "vorlaquin/ai/request.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/netkit/signing.hpp"

namespace vorlaquin::ai {

AiCallOptions default_call_options() {
    AiCallOptions options;
    options.cancel = std::stop_source().get_token();
    return options;
}

AiRequest new_ai_request(const AiCallOptions& options, std::optional<std::string> task,
                         std::string system, std::string prompt, nlohmann::json schema) {
    AiRequest request;
    request.project_id = options.project_id;
    request.job_id = options.job_id;
    request.task = std::move(task);
    request.system = std::move(system);
    request.prompt = std::move(prompt);
    request.model = options.model;
    request.effort = options.effort;
    request.timeout = options.timeout.value_or(kDefaultTimeLimit);
    request.schema = std::make_shared<const nlohmann::json>(std::move(schema));
    return request;
}

nlohmann::json message_content(const AiRequest& request) {
    if (request.images.empty()) return request.prompt;
    nlohmann::json blocks = nlohmann::json::array();
    for (const AiImage& image : request.images) {
        blocks.push_back({{"type", "image"},
                          {"source",
                           {{"type", "base64"},
                            {"media_type", image.media_type},
                            {"data", netkit::base64_encode(image.data)}}}});
    }
    blocks.push_back({{"type", "text"}, {"text", request.prompt}});
    return blocks;
}

std::vector<std::filesystem::path> image_file_names(const std::filesystem::path& folder,
                                                    const std::vector<AiImage>& images) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const char* extension = images[i].media_type == "image/jpeg" ? "jpg" : "png";
        paths.push_back(folder / ("image-" + std::to_string(i + 1) + "." + extension));
    }
    return paths;
}

}  // namespace vorlaquin::ai
