#include "vorlaquin/engine/ipc/params.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/engine/wire/value.hpp"

namespace vorlaquin::engine::ipc {

// The record readers are found by argument-dependent lookup from the wire decoder.
wire::Status read(const wire::Reader& r, ReviewsQuery& out);
wire::Status read(const wire::Reader& r, PublicReviewsQuery& out);

namespace {

using wire::field;
constexpr auto kParamOptional = wire::Presence::optional;

constexpr wire::FieldSpec kReviewsQueryFields[] = {
    field<&ReviewsQuery::days>("days", kParamOptional),
    field<&ReviewsQuery::stars>("stars", kParamOptional),
    field<&ReviewsQuery::market>("market", kParamOptional),
    field<&ReviewsQuery::replied>("replied", kParamOptional),
    field<&ReviewsQuery::search>("search", kParamOptional),
    field<&ReviewsQuery::limit>("limit", kParamOptional),
};
constexpr wire::RecordSpec kReviewsQuery{"ReviewsQuery", kReviewsQueryFields};

constexpr wire::FieldSpec kPublicReviewsQueryFields[] = {
    field<&PublicReviewsQuery::stars>("stars", kParamOptional),
    field<&PublicReviewsQuery::phrase>("phrase", kParamOptional),
    field<&PublicReviewsQuery::search>("search", kParamOptional),
    field<&PublicReviewsQuery::offset>("offset", kParamOptional),
    field<&PublicReviewsQuery::limit>("limit", kParamOptional),
};
constexpr wire::RecordSpec kPublicReviewsQuery{"PublicReviewsQuery", kPublicReviewsQueryFields};

ApiError param_failure(std::string_view key, std::string_view complaint) {
    return api_error_invalid_input("param \"" + std::string(key) + "\": " + std::string(complaint));
}

const ParamsJson& param_value(const ParamsJson& params, std::string_view key) {
    static const ParamsJson kMissing;
    if (!params.is_object()) return kMissing;
    const auto it = params.find(key);
    return it == params.end() ? kMissing : *it;
}

// The value of `key` read as a T, whole or not at all.
template <class T>
ApiResult<T> param_as(const ParamsJson& params, std::string_view key) {
    auto value = wire::from_json(param_value(params, key));
    if (!value) return unexpected(param_failure(key, value.error()));
    auto decoded = wire::decode<T>(*value);
    if (!decoded) return unexpected(param_failure(key, decoded.error().message));
    return std::move(*decoded);
}

// Missing and null give none; anything else must read as a T.
template <class T>
ApiResult<std::optional<T>> optional_param_as(const ParamsJson& params, std::string_view key) {
    if (param_value(params, key).is_null()) return std::optional<T>{};
    return std::optional<T>(VQ_TRY(param_as<T>(params, key)));
}

}  // namespace

wire::Status read(const wire::Reader& r, ReviewsQuery& out) {
    return wire::read_record(r, kReviewsQuery, out);
}

wire::Status read(const wire::Reader& r, PublicReviewsQuery& out) {
    return wire::read_record(r, kPublicReviewsQuery, out);
}

ApiResult<std::string> read_text_param(const ParamsJson& params, std::string_view key) {
    return param_as<std::string>(params, key);
}

ApiResult<std::optional<std::string>> read_optional_text_param(const ParamsJson& params,
                                                               std::string_view key) {
    return optional_param_as<std::string>(params, key);
}

ApiResult<std::optional<std::uint32_t>> read_optional_u32_param(const ParamsJson& params,
                                                                 std::string_view key) {
    return optional_param_as<std::uint32_t>(params, key);
}

ApiResult<std::vector<std::string>> read_text_list_param(const ParamsJson& params,
                                                         std::string_view key) {
    return param_as<std::vector<std::string>>(params, key);
}

ApiResult<std::optional<std::vector<std::string>>> read_optional_text_list_param(
    const ParamsJson& params, std::string_view key) {
    return optional_param_as<std::vector<std::string>>(params, key);
}

ApiResult<Store> read_store_param(const ParamsJson& params) {
    return param_as<Store>(params, "store");
}

ApiResult<std::optional<bool>> read_refresh_param(const ParamsJson& params) {
    return optional_param_as<bool>(params, "refresh");
}

ApiResult<ImportFormat> read_import_format_param(const ParamsJson& params) {
    return param_as<ImportFormat>(params, "format");
}

ApiResult<std::optional<ReviewsQuery>> read_reviews_query_param(const ParamsJson& params) {
    return optional_param_as<ReviewsQuery>(params, "query");
}

ApiResult<std::optional<PublicReviewsQuery>> read_public_reviews_query_param(
    const ParamsJson& params) {
    return optional_param_as<PublicReviewsQuery>(params, "query");
}

ApiResult<ExportFormat> read_export_format_param(const ParamsJson& params) {
    return param_as<ExportFormat>(params, "format");
}

ApiResult<AssistantScope> read_assistant_scope_param(const ParamsJson& params) {
    return param_as<AssistantScope>(params, "scope");
}

ApiResult<std::optional<ScreenshotExportLayout>> read_export_layout_param(
    const ParamsJson& params) {
    return optional_param_as<ScreenshotExportLayout>(params, "layout");
}

}  // namespace vorlaquin::engine::ipc
