#include "vorlaquin/ai/listing_draft.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/redact.hpp"

namespace vorlaquin::ai {
namespace {

std::string type_error(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + std::string(value.type_name()) + ", expected " + std::string(expected);
}

Result<std::string, std::string> string_field(const nlohmann::json& value, std::string_view key) {
    if (!value.is_string()) {
        return unexpected("invalid type for `" + std::string(key) + "`: " + value.type_name() +
                          ", expected a string");
    }
    return value.get<std::string>();
}

}  // namespace

Result<NameFieldTexts, std::string> decode_listing_draft(const nlohmann::json& value) {
    NameFieldTexts draft;
    const std::array<std::pair<std::string_view, std::string*>, 4> fields{{
        {"title", &draft.title},
        {"subtitle", &draft.subtitle},
        {"keywords", &draft.keywords},
        {"short_description", &draft.short_description},
    }};
    if (value.is_object()) {
        for (const auto& [key, out] : fields) {
            const auto it = value.find(key);
            if (it != value.end()) *out = VQ_TRY(string_field(*it, key));
        }
        return draft;
    }
    if (value.is_array()) {
        if (value.size() > fields.size()) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected fewer elements in array");
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            *fields[i].second = VQ_TRY(string_field(value[i], fields[i].first));
        }
        return draft;
    }
    return unexpected(type_error(value, "struct ListingDraft"));
}

Result<LocaleListing, std::string> decode_locale_listing(const nlohmann::json& value) {
    if (value.is_object()) {
        const auto draft = value.find("draft");
        if (draft == value.end()) return unexpected(std::string("missing field `draft`"));
        const auto notes = value.find("notes");
        if (notes == value.end()) return unexpected(std::string("missing field `notes`"));
        LocaleListing listing;
        listing.draft = VQ_TRY(decode_listing_draft(*draft));
        listing.notes = VQ_TRY(string_field(*notes, "notes"));
        return listing;
    }
    if (value.is_array()) {
        if (value.size() < 2) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected struct LocaleListing with 2 elements");
        }
        if (value.size() > 2) {
            return unexpected("invalid length " + std::to_string(value.size()) +
                              ", expected fewer elements in array");
        }
        LocaleListing listing;
        listing.draft = VQ_TRY(decode_listing_draft(value[0]));
        listing.notes = VQ_TRY(string_field(value[1], "notes"));
        return listing;
    }
    return unexpected(type_error(value, "struct LocaleListing"));
}

Result<CheckedLocaleListing, AiError> check_locale_listing_answer(AiProviderId provider,
                                                                  const LocaleDraftCheck& check,
                                                                  Store store,
                                                                  const nlohmann::json& answer) {
    auto listing = decode_locale_listing(answer);
    if (!listing) {
        return unexpected(AiError{redact("decode: " + listing.error(), kDetailChars), false,
                                  AiErrorKind::invalid_output, provider});
    }
    CheckedLocaleListing checked{std::move(*listing), {}};
    if (check) checked.problems = check(store, checked.listing.draft);
    return checked;
}

}  // namespace vorlaquin::ai
