// Alternative app names when the wanted name is taken, and the locale blocks of the final listing
// review: the request, the check of each proposed name, and the kept names. Pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/ai/task_prompts.hpp"
#include "vorlaquin/rules/listing.hpp"

namespace vorlaquin::ai {

struct NameAlternativesInput {
    std::string locale;
    std::string taken;
    std::vector<std::string> brand_terms;
    std::optional<std::string> subtitle;
    std::optional<std::string> keyword_field;
    std::size_t limit = 30;
};

// Problems of one proposed name, in order: "a name is empty" (alone); "\"{name}\" is the name that
// is already taken" (ASCII case ignored); "\"{name}\" is {n} characters (max {limit})"; and per
// brand term the taken name holds, "\"{name}\" drops the brand \"{b}\"".
std::vector<std::string> check_name_alternative(const NameAlternativesInput& input,
                                                std::string_view name);

// `count` (1 to 3) names, each within the limit.
TaskRequestParts build_name_alternatives_request(const PromptPack& pack,
                                                 const PromptContext& context,
                                                 const NameAlternativesInput& input,
                                                 std::size_t count);

// The problems of every proposed name, name after name.
std::vector<std::string> check_name_alternatives(const NameAlternativesInput& input,
                                                 const std::vector<std::string>& names);
// The trimmed names without problems, each once (ASCII case ignored), in order.
std::vector<std::string> keep_name_alternatives(const NameAlternativesInput& input,
                                                const std::vector<std::string>& names);

struct ReviewFieldLine {
    std::string text;
    std::size_t max = 0;
    rules::ListingField field = rules::ListingField::title;
};

struct ReviewLocaleInput {
    std::string locale;
    std::vector<ReviewFieldLine> fields;
    std::vector<std::string> keep;
};

// "[{locale}]\n" + "{field} (max {max}): {text}" lines + the quoted keep phrases when any.
std::string review_locale_block(const ReviewLocaleInput& input);

}  // namespace vorlaquin::ai
