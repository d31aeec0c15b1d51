// The final review's AI answer: {"findings": [...]} with one record per finding, decoded by the
// wire readers (exact names, a repeated key refused, the positional form accepted), and the check
// that each finding is about a locale and field the batch showed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/engine/wire/codec.hpp"

namespace vorlaquin::engine {

enum class FindingKind : std::uint8_t {
    wrong_meaning,
    dropped_topic,
    doubled_word,
    wrong_variant,
    wrong_script,
    stray_english,
    over_limit,
    phrasing,
    vulgar,
    third_party_brand,
    medical_claim,
    price_words,
    missing_feature,
    changed_link,
    other
};
inline constexpr std::string_view kFindingKindNames[] = {
    "wrong_meaning", "dropped_topic", "doubled_word",    "wrong_variant", "wrong_script",
    "stray_english", "over_limit",    "phrasing",        "vulgar",        "third_party_brand",
    "medical_claim", "price_words",   "missing_feature", "changed_link",  "other"};
constexpr std::span<const std::string_view> wire_names(FindingKind) {
    return kFindingKindNames;
}

struct ReviewFinding {
    std::string locale;
    rules::ListingField field = rules::ListingField::title;
    ReviewSeverity severity = ReviewSeverity::nice;
    FindingKind kind = FindingKind::other;
    std::string problem;
    std::string quote;
    std::string fix;
    friend bool operator==(const ReviewFinding&, const ReviewFinding&) = default;
};
wire::Status read(const wire::Reader& r, ReviewFinding& out);
wire::Value write(const ReviewFinding& finding);

// One field of a locale as the review prompt shows it.
struct MaterialEntry {
    rules::ListingField field = rules::ListingField::title;
    std::string text;
    std::uint32_t limit = 0;  // the field's store limit
};
// One locale's texts in a review batch, with the searches its shown fields must keep.
struct MaterialBlock {
    std::string locale;
    std::vector<MaterialEntry> entries;
    std::vector<std::string> keep;
};

// "[locale]", then one "{field} (max {limit}): {text}" line per entry, then the keep line when
// there are searches to keep.
std::string render_review_block(const MaterialBlock& block);

struct DecodedReview {
    std::vector<ReviewFinding> findings;
    std::vector<std::string> problems;  // findings about texts the batch did not show
};

// The findings alone; the error is the reader's text.
Result<std::vector<ReviewFinding>, std::string> decode_review_findings(
    const nlohmann::json& answer);
// "finding for {locale} {field} was not in the material" for each finding outside the blocks.
std::vector<std::string> review_material_problems(const std::vector<ReviewFinding>& findings,
                                                  std::span<const MaterialBlock> blocks);
// Whether one of the blocks shows that locale (byte for byte) and field.
bool shown_in_blocks(std::span<const MaterialBlock> blocks, const ReviewFinding& finding);

// Reads the answer; a reading error is an unusable answer of `provider` ("decode: ...").
Result<DecodedReview, ai::AiError> decode_review_answer(const wire::Value& answer,
                                                        std::optional<ai::AiProviderId> provider,
                                                        std::span<const MaterialBlock> blocks);
Result<DecodedReview, ai::AiError> decode_review_answer(const nlohmann::json& answer,
                                                        std::optional<ai::AiProviderId> provider,
                                                        std::span<const MaterialBlock> blocks);

}  // namespace vorlaquin::engine
