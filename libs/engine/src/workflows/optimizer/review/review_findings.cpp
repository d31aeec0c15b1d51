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

bool shown(std::span<const MaterialBlock> blocks, const ReviewFinding& finding) {
    return std::any_of(blocks.begin(), blocks.end(), [&](const MaterialBlock& block) {
        return block.locale == finding.locale &&
               std::any_of(
                   block.entries.begin(), block.entries.end(),
                   [&](const MaterialEntry& entry) { return entry.field == finding.field; });
    });
}

}  // namespace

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
    for (const ReviewFinding& finding : decoded.findings) {
        if (shown(blocks, finding)) continue;
        decoded.problems.push_back("finding for " + finding.locale + " " +
                                   std::string(rules::listing_field_wire_name(finding.field)) +
                                   " was not in the material");
    }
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
