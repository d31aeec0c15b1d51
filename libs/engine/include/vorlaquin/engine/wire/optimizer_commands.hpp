// Payloads of the listing optimizer's commands (`optimizer.start` to `optimizer.export`),
// variants of `Action` (action.hpp).
//
// `projectId` is an identifier text parsed by the handlers; option, change and locale texts are
// compared by the handlers as they are sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vorlaquin/engine/wire/command_words.hpp"
#include "vorlaquin/engine/wire/listing.hpp"

namespace vorlaquin::engine {

// New AI-written listing options in the main locale, replacing the previous ones.
struct OptimizerStart {
    std::string project_id;
    std::string locale;
    std::optional<std::string> directions;
    std::optional<AiProviderId> ai;
    friend bool operator==(const OptimizerStart&, const OptimizerStart&) = default;
};
struct OptimizerMore {
    std::string project_id;
    std::uint32_t count = 0;
    std::optional<std::string> directions;
    friend bool operator==(const OptimizerMore&, const OptimizerMore&) = default;
};
struct OptimizerOptionAdd {
    std::string project_id;
    rules::Listing listing;
    std::optional<std::string> label;  // none: "Option {n}"
    friend bool operator==(const OptimizerOptionAdd&, const OptimizerOptionAdd&) = default;
};
struct OptimizerOptionUpdate {
    std::string project_id;
    std::string option_id;
    rules::Listing listing;
    friend bool operator==(const OptimizerOptionUpdate&, const OptimizerOptionUpdate&) = default;
};
struct OptimizerOptionRemove {
    std::string project_id;
    std::string option_id;
    friend bool operator==(const OptimizerOptionRemove&, const OptimizerOptionRemove&) = default;
};
struct OptimizerChoose {
    std::string project_id;
    std::string option_id;
    std::vector<std::string> core_phrases;
    friend bool operator==(const OptimizerChoose&, const OptimizerChoose&) = default;
};
struct OptimizerLocalize {
    std::string project_id;
    std::optional<std::vector<std::string>> locales;  // none: the locales `scope` selects
    std::optional<std::string> directions;
    std::optional<bool> remaining;
    std::optional<LocalizeScope> scope;  // none: markets
    std::optional<bool> redo_edited;
    friend bool operator==(const OptimizerLocalize&, const OptimizerLocalize&) = default;
};
struct OptimizerLocaleSet {
    std::string project_id;
    std::string locale;
    ListingPatch fields;
    friend bool operator==(const OptimizerLocaleSet&, const OptimizerLocaleSet&) = default;
};
struct OptimizerLocalePick {
    std::string project_id;
    std::string locale;
    std::string keyword;
    std::string phrase;
    friend bool operator==(const OptimizerLocalePick&, const OptimizerLocalePick&) = default;
};
struct OptimizerClear {
    std::string project_id;
    friend bool operator==(const OptimizerClear&, const OptimizerClear&) = default;
};
struct OptimizerReview {
    std::string project_id;
    std::optional<std::vector<ReviewPart>> parts;  // none or empty: every part
    friend bool operator==(const OptimizerReview&, const OptimizerReview&) = default;
};
struct OptimizerReviewUndo {
    std::string project_id;
    std::string change_id;
    friend bool operator==(const OptimizerReviewUndo&, const OptimizerReviewUndo&) = default;
};
struct OptimizerUndo {
    std::string project_id;
    friend bool operator==(const OptimizerUndo&, const OptimizerUndo&) = default;
};
struct OptimizerRedo {
    std::string project_id;
    friend bool operator==(const OptimizerRedo&, const OptimizerRedo&) = default;
};
// The replacement for an App Store name refused as taken in one language.
struct OptimizerNameUpload {
    std::string project_id;
    std::string locale;
    std::string name;
    friend bool operator==(const OptimizerNameUpload&, const OptimizerNameUpload&) = default;
};
struct OptimizerPublish {
    std::string project_id;
    std::optional<std::string> version_string;
    std::optional<std::vector<std::string>> locales;  // none: every language
    std::optional<std::vector<std::string>> fields;   // none: every field
    friend bool operator==(const OptimizerPublish&, const OptimizerPublish&) = default;
};
struct OptimizerCopySet {
    std::string project_id;
    std::optional<std::string> description;
    std::optional<std::string> promotional_text;
    std::optional<bool> publish_description;
    std::optional<bool> publish_promotional_text;
    std::optional<std::vector<std::string>> target_phrases;
    friend bool operator==(const OptimizerCopySet&, const OptimizerCopySet&) = default;
};
struct OptimizerLinksSet {
    std::string project_id;
    std::optional<std::string> whats_new;
    std::optional<std::string> marketing_url;
    std::optional<std::string> support_url;
    std::optional<std::string> privacy_url;
    std::optional<std::string> contact_email;
    std::optional<bool> all_languages;
    std::optional<bool> publish;
    friend bool operator==(const OptimizerLinksSet&, const OptimizerLinksSet&) = default;
};
struct OptimizerCopyRewrite {
    std::string project_id;
    std::optional<std::vector<CopyField>> fields;  // none or empty: every field of the store
    std::optional<std::string> directions;
    std::optional<AiProviderId> ai;
    friend bool operator==(const OptimizerCopyRewrite&, const OptimizerCopyRewrite&) = default;
};
struct OptimizerExport {
    std::string project_id;
    ExportFormat format = ExportFormat::csv;
    friend bool operator==(const OptimizerExport&, const OptimizerExport&) = default;
};

}  // namespace vorlaquin::engine
