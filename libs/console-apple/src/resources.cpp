#include "resources.hpp"

#include "vorlaquin/console-apple/jsonapi.hpp"
#include "vorlaquin/console-apple/request.hpp"

namespace vorlaquin::console_apple {

Result<std::string, AscError> required_attribute(const Json& resource, std::string_view name) {
    if (auto value = string_attribute(resource, name)) return std::move(*value);
    return unexpected(
        AscError::unexpected_response("missing attribute '" + std::string(name) + "'"));
}

std::optional<std::string> string_at(const Json& value, const char* pointer) {
    const Json::json_pointer at(pointer);
    if (!value.contains(at) || !value.at(at).is_string()) return std::nullopt;
    return value.at(at).get<std::string>();
}

void put_present(Json& object, const char* name, const std::optional<std::string>& value) {
    if (value) object[name] = *value;
}

Result<Json, AscError> save_localization(const AscClient& client, const LocalizationWrite& write,
                                         std::string_view locale, Json attributes,
                                         const std::optional<std::string>& existing_id) {
    Json data = {{"type", write.type}};
    std::string path = "v1/" + write.type;
    netkit::HttpMethod method = netkit::HttpMethod::Post;
    if (existing_id) {
        VQ_TRY(check_resource_id(*existing_id));
        path += "/" + *existing_id;
        method = netkit::HttpMethod::Patch;
        data["id"] = *existing_id;
    } else {
        VQ_TRY(check_resource_id(write.parent_id));
        attributes["locale"] = std::string(locale);
        data["relationships"] = {
            {write.relationship,
             {{"data", {{"type", write.parent_type}, {"id", write.parent_id}}}}}};
    }
    data["attributes"] = std::move(attributes);
    const Json body = {{"data", std::move(data)}};
    const std::string url = VQ_TRY(join_api_path(client, path));
    return send_asc_request(client, method, url, &body);
}

}  // namespace vorlaquin::console_apple
