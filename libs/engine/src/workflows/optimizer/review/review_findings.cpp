#include "vorlaquin/engine/optimizer/review/review_findings.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"
#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/engine/wire/value.hpp"

namespace vorlaquin::engine {

namespace {

using wire::Presence;

constexpr wire::FieldSpec kFindingFields[] = {
    wire::field<&ReviewFinding::locale>("locale", Presence::required),
    wire::field<&ReviewFinding::field>("field", Presence::required),
    wire::field<&ReviewFinding::severity>("severity", Presence::required),
    wire::field<&ReviewFinding::kind>("kind", Presence::required),
    wire::field<&ReviewFinding::problem>("problem", Presence::required),
    wire::field<&ReviewFinding::quote>("quote", Presence::defaulted),
    wire::field<&ReviewFinding::fix>("fix", Presence::defaulted),
};
constexpr wire::RecordSpec kFinding{"ReviewFinding", kFindingFields};

struct FindingsAnswer {
    std::vector<ReviewFinding> findings;
};
constexpr wire::FieldSpec kAnswerFields[] = {
    wire::field<&FindingsAnswer::findings>("findings", Presence::required),
};
constexpr wire::RecordSpec kAnswer{"ReviewAnswer", kAnswerFields};

}  // namespace

bool shown_in_blocks(std::span<const MaterialBlock> blocks, const ReviewFinding& finding) {
    return std::any_of(blocks.begin(), blocks.end(), [&](const MaterialBlock& block) {
        return block.locale == finding.locale &&
               std::any_of(
                   block.entries.begin(), block.entries.end(),
                   [&](const MaterialEntry& entry) { return entry.field == finding.field; });
    });
}

std::string render_review_block(const MaterialBlock& block) {
    std::string out = "[" + block.locale + "]";
    for (const MaterialEntry& entry : block.entries) {
        out += "\n";
        out += rules::listing_field_wire_name(entry.field);
        out += " (max " + std::to_string(entry.limit) + "): " + entry.text;
    }
    if (!block.keep.empty()) {
        out += "\nkeep (searches it ranks for or measured as winning here): ";
        for (std::size_t i = 0; i < block.keep.size(); ++i) {
            if (i > 0) out += ", ";
            out += "\"" + block.keep[i] + "\"";
        }
    }
    return out;
}

std::vector<std::string> review_material_problems(const std::vector<ReviewFinding>& findings,
                                                  std::span<const MaterialBlock> blocks) {
    std::vector<std::string> problems;
    for (const ReviewFinding& finding : findings) {
        if (shown_in_blocks(blocks, finding)) continue;
        problems.push_back("finding for " + finding.locale + " " +
                           std::string(rules::listing_field_wire_name(finding.field)) +
                           " was not in the material");
    }
    return problems;
}

Result<std::vector<ReviewFinding>, std::string> decode_review_findings(
    const nlohmann::json& answer) {
    auto value = wire::from_json(answer);
    if (!value) return unexpected(std::move(value).error());
    FindingsAnswer read_answer;
    if (auto st = wire::read_record(wire::Reader(*value), kAnswer, read_answer); !st) {
        return unexpected(std::move(st).error().message);
    }
    return std::move(read_answer.findings);
}

wire::Status read(const wire::Reader& r, ReviewFinding& out) {
    return wire::read_record(r, kFinding, out);
}

wire::Value write(const ReviewFinding& finding) {
    return wire::write_record(kFinding, finding);
}

Result<DecodedReview, ai::AiError> decode_review_answer(const wire::Value& answer,
                                                        std::optional<ai::AiProviderId> provider,
                                                        std::span<const MaterialBlock> blocks) {
    FindingsAnswer read_answer;
    if (auto st = wire::read_record(wire::Reader(answer), kAnswer, read_answer); !st) {
        return unexpected(ai::AiError{ai::redact("decode: " + st.error().message, ai::kDetailChars),
                                      false, ai::AiErrorKind::invalid_output, provider});
    }
    DecodedReview decoded{std::move(read_answer.findings), {}};
    decoded.problems = review_material_problems(decoded.findings, blocks);
    return decoded;
}

Result<DecodedReview, ai::AiError> decode_review_answer(const nlohmann::json& answer,
                                                        std::optional<ai::AiProviderId> provider,
                                                        std::span<const MaterialBlock> blocks) {
    auto value = wire::from_json(answer);
    if (!value) {
        return unexpected(ai::AiError{ai::redact("decode: " + value.error(), ai::kDetailChars),
                                      false, ai::AiErrorKind::invalid_output, provider});
    }
    return decode_review_answer(*value, provider, blocks);
}

}  // namespace vorlaquin::engine
