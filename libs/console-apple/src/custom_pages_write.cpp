#include "vorlaquin/console-apple/custom_pages_write.hpp"

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

namespace {

Result<Json, AscError> page_send(const AscClient& client, netkit::HttpMethod method,
                                 const std::string& path, const Json* body = nullptr) {
    const std::string url = VQ_TRY(join_api_path(client, path));
    return send_asc_request(client, method, url, body);
}

template <class Parse>
auto send_and_read(const AscClient& client, netkit::HttpMethod method, const std::string& path,
                   const Json& body, Parse parse) -> decltype(parse(body)) {
    Json answer = VQ_TRY(page_send(client, method, path, &body));
    const Json resource = VQ_TRY(single_resource(std::move(answer)));
    return parse(resource);
}

// The trimmed locale when it may go into a request, and the promotional text checked when it
// will be sent (present and not empty).
Result<std::string, AscError> checked_language(std::string_view locale,
                                               const std::optional<std::string>& promotional_text) {
    std::string trimmed(trim_unicode(locale));
    VQ_TRY(check_resource_id(trimmed));
    if (promotional_text && !promotional_text->empty()) {
        VQ_TRY(check_promotional_text(*promotional_text));
    }
    return trimmed;
}

Json language_attributes(const std::string& locale,
                         const std::optional<std::string>& promotional_text) {
    Json attributes = {{"locale", locale}};
    if (promotional_text && !promotional_text->empty()) {
        attributes["promotionalText"] = *promotional_text;
    }
    return attributes;
}

Result<void, AscError> send_keywords(const AscClient& client, netkit::HttpMethod method,
                                     std::string_view localization_id,
                                     const std::vector<std::string>& keywords) {
    if (keywords.empty()) return {};
    VQ_TRY(check_resource_id(localization_id));
    const Json body = {{"data", keyword_identifiers(keywords)}};
    VQ_TRY(page_send(client, method,
                     "v1/appCustomProductPageLocalizations/" + std::string(localization_id) +
                         "/relationships/searchKeywords",
                     &body));
    return {};
}

}  // namespace

Result<std::string, AscError> check_page_name(std::string_view name) {
    const std::string_view trimmed = trim_unicode(name);
    if (trimmed.empty()) return unexpected(AscError::invalid_input("a product page needs a name"));
    if (char_count(trimmed) > kPageNameMaxChars) {
        return unexpected(AscError::invalid_input("a product page name has at most " +
                                                  std::to_string(kPageNameMaxChars) +
                                                  " characters"));
    }
    return std::string(trimmed);
}

Result<void, AscError> check_promotional_text(std::string_view text) {
    if (char_count(text) > kPagePromotionalTextMaxChars) {
        return unexpected(AscError::invalid_input("promotional text has at most " +
                                                  std::to_string(kPagePromotionalTextMaxChars) +
                                                  " characters"));
    }
    return {};
}

Json keyword_identifiers(const std::vector<std::string>& keywords) {
    Json out = Json::array();
    for (const auto& keyword : keywords) out.push_back({{"type", "appKeywords"}, {"id", keyword}});
    return out;
}

Result<CreatedPage, AscError> create_custom_page(
    const AscClient& client, std::string_view app_id, std::string_view name,
    const std::vector<NewPageLocalization>& localizations,
    const std::optional<std::string>& deep_link,
    const std::optional<std::string>& template_version_id) {
    const std::string trimmed_name = VQ_TRY(check_page_name(name));
    Json languages = Json::array();
    Json references = Json::array();
    for (std::size_t n = 1; n <= localizations.size(); ++n) {
        const NewPageLocalization& language = localizations[n - 1];
        const std::string local_id = "${l" + std::to_string(n) + "}";
        const std::string locale =
            VQ_TRY(checked_language(language.locale, language.promotional_text));
        languages.push_back(
            {{"type", "appCustomProductPageLocalizations"},
             {"id", local_id},
             {"attributes", language_attributes(locale, language.promotional_text)}});
        references.push_back({{"type", "appCustomProductPageLocalizations"}, {"id", local_id}});
    }
    Json version = {{"type", "appCustomProductPageVersions"},
                    {"id", "${v1}"},
                    {"relationships",
                     {{"appCustomProductPageLocalizations", {{"data", std::move(references)}}}}}};
    if (deep_link && !deep_link->empty()) version["attributes"] = {{"deepLink", *deep_link}};
    Json included = Json::array({std::move(version)});
    for (auto& language : languages) included.push_back(std::move(language));

    VQ_TRY(check_resource_id(app_id));
    if (template_version_id) VQ_TRY(check_resource_id(*template_version_id));
    Json relationships = {
        {"app", {{"data", {{"type", "apps"}, {"id", std::string(app_id)}}}}},
        {"appCustomProductPageVersions",
         {{"data", Json::array({{{"type", "appCustomProductPageVersions"}, {"id", "${v1}"}}})}}}};
    if (template_version_id) {
        relationships["appStoreVersionTemplate"] = {
            {"data", {{"type", "appStoreVersions"}, {"id", *template_version_id}}}};
    }
    const Json body = {{"data",
                        {{"type", "appCustomProductPages"},
                         {"attributes", {{"name", trimmed_name}}},
                         {"relationships", std::move(relationships)}}},
                       {"included", std::move(included)}};
    Json answer =
        VQ_TRY(page_send(client, netkit::HttpMethod::Post, "v1/appCustomProductPages", &body));
    const Json answered_included =
        answer.is_object() && answer.contains("included") && answer["included"].is_array()
            ? answer["included"]
            : Json::array();
    CreatedPage created;
    const Json resource = VQ_TRY(single_resource(std::move(answer)));
    created.page = VQ_TRY(parse_custom_page(resource));
    const Json* version_item = nullptr;
    for (const Json& item : answered_included) {
        if (item.is_object() && json_string(item, "type") == "appCustomProductPageVersions") {
            version_item = &item;
            break;
        }
    }
    if (version_item == nullptr) {
        return unexpected(AscError::unexpected_response("created page without its version"));
    }
    created.version = VQ_TRY(parse_page_version(*version_item));
    for (const Json& item : answered_included) {
        if (item.is_object() && json_string(item, "type") == "appCustomProductPageLocalizations") {
            created.localizations.push_back(VQ_TRY(parse_custom_page_localization(item)));
        }
    }
    return created;
}

Result<AscCustomPage, AscError> rename_custom_page(const AscClient& client,
                                                   std::string_view page_id,
                                                   std::string_view name) {
    VQ_TRY(check_resource_id(page_id));
    const std::string trimmed = VQ_TRY(check_page_name(name));
    const Json body = {{"data",
                        {{"type", "appCustomProductPages"},
                         {"id", std::string(page_id)},
                         {"attributes", {{"name", trimmed}}}}}};
    return send_and_read(client, netkit::HttpMethod::Patch,
                         "v1/appCustomProductPages/" + std::string(page_id), body,
                         parse_custom_page);
}

Result<void, AscError> delete_custom_page(const AscClient& client, std::string_view page_id) {
    VQ_TRY(check_resource_id(page_id));
    VQ_TRY(page_send(client, netkit::HttpMethod::Delete,
                     "v1/appCustomProductPages/" + std::string(page_id)));
    return {};
}

Result<AscPageVersion, AscError> create_page_version(const AscClient& client,
                                                     std::string_view page_id,
                                                     const std::optional<std::string>& deep_link) {
    VQ_TRY(check_resource_id(page_id));
    Json data = {
        {"type", "appCustomProductPageVersions"},
        {"relationships",
         {{"appCustomProductPage",
           {{"data", {{"type", "appCustomProductPages"}, {"id", std::string(page_id)}}}}}}}};
    if (deep_link && !deep_link->empty()) data["attributes"] = {{"deepLink", *deep_link}};
    const Json body = {{"data", std::move(data)}};
    return send_and_read(client, netkit::HttpMethod::Post, "v1/appCustomProductPageVersions", body,
                         parse_page_version);
}

Result<AscPageVersion, AscError> set_page_deep_link(const AscClient& client,
                                                    std::string_view version_id,
                                                    const std::optional<std::string>& deep_link) {
    VQ_TRY(check_resource_id(version_id));
    const Json body = {{"data",
                        {{"type", "appCustomProductPageVersions"},
                         {"id", std::string(version_id)},
                         {"attributes", {{"deepLink", deep_link ? Json(*deep_link) : Json()}}}}}};
    return send_and_read(client, netkit::HttpMethod::Patch,
                         "v1/appCustomProductPageVersions/" + std::string(version_id), body,
                         parse_page_version);
}

Result<AscPageLocalization, AscError> add_page_localization(
    const AscClient& client, std::string_view version_id, std::string_view locale,
    const std::optional<std::string>& promotional_text) {
    const std::string trimmed = VQ_TRY(checked_language(locale, promotional_text));
    VQ_TRY(check_resource_id(version_id));
    const Json body = {
        {"data",
         {{"type", "appCustomProductPageLocalizations"},
          {"attributes", language_attributes(trimmed, promotional_text)},
          {"relationships",
           {{"appCustomProductPageVersion",
             {{"data",
               {{"type", "appCustomProductPageVersions"}, {"id", std::string(version_id)}}}}}}}}}};
    return send_and_read(client, netkit::HttpMethod::Post, "v1/appCustomProductPageLocalizations",
                         body, parse_custom_page_localization);
}

Result<void, AscError> set_page_promotional_text(const AscClient& client,
                                                 std::string_view localization_id,
                                                 std::string_view text) {
    VQ_TRY(check_promotional_text(text));
    VQ_TRY(check_resource_id(localization_id));
    const Json body = {{"data",
                        {{"type", "appCustomProductPageLocalizations"},
                         {"id", std::string(localization_id)},
                         {"attributes", {{"promotionalText", std::string(text)}}}}}};
    VQ_TRY(page_send(client, netkit::HttpMethod::Patch,
                     "v1/appCustomProductPageLocalizations/" + std::string(localization_id),
                     &body));
    return {};
}

Result<void, AscError> add_page_keywords(const AscClient& client, std::string_view localization_id,
                                         const std::vector<std::string>& keywords) {
    return send_keywords(client, netkit::HttpMethod::Post, localization_id, keywords);
}

Result<void, AscError> remove_page_keywords(const AscClient& client,
                                            std::string_view localization_id,
                                            const std::vector<std::string>& keywords) {
    return send_keywords(client, netkit::HttpMethod::Delete, localization_id, keywords);
}

Result<std::vector<ScreenshotSetOutcome>, AscError> upload_page_screenshots(
    const AscClient& client, TransferOptions options,
    const std::vector<LocalizationRef>& localizations,
    const std::vector<ScreenshotSetUpload>& sets) {
    VQ_TRY(check_screenshot_sets(sets));
    return upload_screenshot_sets(std::move(options), client, localizations, "the product page",
                                  sets, ScreenshotSetOwner::CustomProductPageLocalization);
}

}  // namespace vorlaquin::console_apple
