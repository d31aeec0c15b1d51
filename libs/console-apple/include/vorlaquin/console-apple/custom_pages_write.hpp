// Writing custom product pages: create a page with its first version and languages, rename,
// delete, add versions, set the deep link, add languages, set promotional texts, add and remove
// search keywords, and upload the screenshot sets of a page version's languages.
//
// These writes act for the owner: names, texts, links and keywords go out exactly as handed over
// (trimmed where said). Every id passes check_resource_id and every input its check before
// anything is sent (InvalidInput); other errors come from the request layer unchanged (NameTaken
// when Apple refuses a name already in use). Blocking; safe on any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/asset_transfer.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/custom_pages.hpp"
#include "vorlaquin/console-apple/error.hpp"
#include "vorlaquin/console-apple/screenshot_upload.hpp"

namespace vorlaquin::console_apple {

inline constexpr std::size_t kPageNameMaxChars = 64;
inline constexpr std::size_t kPagePromotionalTextMaxChars = 170;

struct NewPageLocalization {
    std::string locale;
    std::optional<std::string> promotional_text;
};

struct CreatedPage {
    AscCustomPage page;
    AscPageVersion version;
    std::vector<AscPageLocalization> localizations;  // in the order of the answer
};

// The trimmed name, or "a product page needs a name" / "a product page name has at most 64
// characters" (Unicode scalar values, after trimming).
Result<std::string, AscError> check_page_name(std::string_view name);
// "promotional text has at most 170 characters" (counted untrimmed).
Result<void, AscError> check_promotional_text(std::string_view text);
// [{"type":"appKeywords","id":keyword}, ...] in list order.
nlohmann::json keyword_identifiers(const std::vector<std::string>& keywords);

// One POST with the page, its version (local id "${v1}") and its languages ("${l1}", "${l2}" ...)
// included. UnexpectedResponse "created page without its version" when the answer lacks it.
Result<CreatedPage, AscError> create_custom_page(
    const AscClient& client, std::string_view app_id, std::string_view name,
    const std::vector<NewPageLocalization>& localizations,
    const std::optional<std::string>& deep_link,
    const std::optional<std::string>& template_version_id);
Result<AscCustomPage, AscError> rename_custom_page(const AscClient& client,
                                                   std::string_view page_id, std::string_view name);
Result<void, AscError> delete_custom_page(const AscClient& client, std::string_view page_id);
Result<AscPageVersion, AscError> create_page_version(const AscClient& client,
                                                     std::string_view page_id,
                                                     const std::optional<std::string>& deep_link);
// An absent deep link clears it (JSON null); an empty one is sent as "".
Result<AscPageVersion, AscError> set_page_deep_link(const AscClient& client,
                                                    std::string_view version_id,
                                                    const std::optional<std::string>& deep_link);
Result<AscPageLocalization, AscError> add_page_localization(
    const AscClient& client, std::string_view version_id, std::string_view locale,
    const std::optional<std::string>& promotional_text);
// An empty text is allowed and sent.
Result<void, AscError> set_page_promotional_text(const AscClient& client,
                                                 std::string_view localization_id,
                                                 std::string_view text);
// An empty list sends nothing.
Result<void, AscError> add_page_keywords(const AscClient& client, std::string_view localization_id,
                                         const std::vector<std::string>& keywords);
Result<void, AscError> remove_page_keywords(const AscClient& client,
                                            std::string_view localization_id,
                                            const std::vector<std::string>& keywords);
// Checks the sets (a failure sends nothing for any set), then uploads them to the page version's
// languages; one outcome per set.
Result<std::vector<ScreenshotSetOutcome>, AscError> upload_page_screenshots(
    const AscClient& client, TransferOptions options,
    const std::vector<LocalizationRef>& localizations,
    const std::vector<ScreenshotSetUpload>& sets);

}  // namespace vorlaquin::console_apple
