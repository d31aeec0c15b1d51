// Creative drafts: screenshot captions and the text of an in-app event (App Store) or promotional
// content (Google Play). The rules text, the answer schema, the request and the clean-up of the
// answer. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/task_prompts.hpp"

namespace vorlaquin::ai {

struct CreativeLimits {
    std::size_t caption = 0;
    std::size_t name = 0;
    std::size_t short_text = 0;
    std::size_t long_text = 0;
};

struct CreativeEventTexts {
    std::string name;
    std::string short_description;
    std::string long_description;
    friend bool operator==(const CreativeEventTexts&, const CreativeEventTexts&) = default;
};

// The answer as decoded or cleaned.
struct CreativeAnswer {
    std::vector<std::string> captions;
    CreativeEventTexts event;
    std::string rationale;
    friend bool operator==(const CreativeAnswer&, const CreativeAnswer&) = default;
};

// The caption rule (when captions are wanted) and the store's event rule (when an event is),
// joined by a line feed.
std::string creative_rules_text(const PromptPack& pack, Store store, std::size_t captions,
                                bool event, const CreativeLimits& limits);
nlohmann::json creative_answer_schema(std::size_t captions, bool event,
                                      const CreativeLimits& limits);
// Texts trimmed; captions and event texts only when they were asked for.
CreativeAnswer clean_creative_answer(std::size_t captions, bool event, CreativeAnswer answer);

struct CreativeRequestInput {
    std::string locale;
    std::string country;
    std::string listing;
    std::vector<std::string> target_phrases;
    std::optional<std::string> directions;
    std::size_t captions = 0;
    bool event = false;
    CreativeLimits limits;
};

TaskRequestParts build_creative_request(const PromptPack& pack, const PromptContext& context,
                                        const CreativeRequestInput& input);

}  // namespace vorlaquin::ai
