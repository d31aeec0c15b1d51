// The wire of a listing draft in AI answers: the four name-field texts a model writes for a locale
// (`ListingDraft`, decoded into `NameFieldTexts`) and the localized listing answer that carries one
// with the model's notes (`LocaleListing`). The request schema narrows the fields to the store's
// (`listing_draft_schema`); the decoders accept all four for either store. Pure functions; a
// decoding error is a text that the caller reports as "decode: {error}".
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/ai/error.hpp"
#include "vorlaquin/ai/prompt_pack.hpp"
#include "vorlaquin/ai/structured.hpp"
#include "vorlaquin/base/result.hpp"

namespace vorlaquin::ai {

struct LocaleListing {
    NameFieldTexts draft;
    std::string notes;
};

// An object of `title`, `subtitle`, `keywords`, `short_description` (each a string; a missing one
// is empty text; other keys skipped) or an array of up to four strings in that order.
Result<NameFieldTexts, std::string> decode_listing_draft(const nlohmann::json& value);

// An object with `draft` and a string `notes` (both required; other keys skipped) or an array of
// exactly those two values.
Result<LocaleListing, std::string> decode_locale_listing(const nlohmann::json& value);

// The caller's check of a locale's draft for the store.
using LocaleDraftCheck = std::function<ProblemList(Store, const NameFieldTexts&)>;

struct CheckedLocaleListing {
    LocaleListing listing;
    ProblemList problems;
};

// The decoded answer with the problems `check` finds in its draft; an answer that does not decode
// is `invalid_output` "decode: {error}" (redacted, 800 characters) of `provider`.
Result<CheckedLocaleListing, AiError> check_locale_listing_answer(AiProviderId provider,
                                                                  const LocaleDraftCheck& check,
                                                                  Store store,
                                                                  const nlohmann::json& answer);

}  // namespace vorlaquin::ai
