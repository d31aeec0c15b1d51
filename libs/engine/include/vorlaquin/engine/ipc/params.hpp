// The parameter readers of the IPC query methods. Each takes the request's `params` (only an object
// is searched: anything else leaves every key missing) and one key, matched byte for byte; a
// missing key reads as null. A reader checks presence and JSON type only, never ranges or forms:
// those belong to the view that receives the value.
//
// Every failure is `invalid_input` "param \"<key>\": <complaint>", the complaint naming what was
// found and what was expected ("invalid type: null, expected a string").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine::ipc {

using ParamsJson = nlohmann::json;

ApiResult<std::string> read_text_param(const ParamsJson& params, std::string_view key);
ApiResult<std::optional<std::string>> read_optional_text_param(const ParamsJson& params,
                                                               std::string_view key);
ApiResult<std::optional<std::uint32_t>> read_optional_u32_param(const ParamsJson& params,
                                                                 std::string_view key);
ApiResult<std::vector<std::string>> read_text_list_param(const ParamsJson& params,
                                                         std::string_view key);
ApiResult<std::optional<std::vector<std::string>>> read_optional_text_list_param(
    const ParamsJson& params, std::string_view key);
// `store`: "apple" or "google".
ApiResult<Store> read_store_param(const ParamsJson& params);
// `refresh`: true, false or nothing.
ApiResult<std::optional<bool>> read_refresh_param(const ParamsJson& params);
// `format` of `import_preview`: "astro" or "csv".
ApiResult<ImportFormat> read_import_format_param(const ParamsJson& params);

// ---- structured parameters

enum class ReplyFilter : std::uint8_t { all, replied, unreplied };
inline constexpr std::string_view kReplyFilterNames[] = {"all", "replied", "unreplied"};
constexpr std::span<const std::string_view> wire_names(ReplyFilter) { return kReplyFilterNames; }

enum class ScreenshotExportLayout : std::uint8_t { zip, fastlane };
inline constexpr std::string_view kScreenshotExportLayoutNames[] = {"zip", "fastlane"};
constexpr std::span<const std::string_view> wire_names(ScreenshotExportLayout) {
    return kScreenshotExportLayoutNames;
}

// The filters of `get_reviews`; the view applies the defaults and ranges.
struct ReviewsQuery {
    std::optional<std::uint32_t> days;
    std::optional<std::vector<std::uint8_t>> stars;
    std::optional<std::string> market;
    std::optional<ReplyFilter> replied;
    std::optional<std::string> search;
    std::optional<std::uint32_t> limit;
    friend bool operator==(const ReviewsQuery&, const ReviewsQuery&) = default;
};

// The filters of `get_public_reviews`.
struct PublicReviewsQuery {
    std::optional<std::vector<std::uint8_t>> stars;
    std::optional<std::string> phrase;
    std::optional<std::string> search;
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> limit;
    friend bool operator==(const PublicReviewsQuery&, const PublicReviewsQuery&) = default;
};

// `query`: an object (unknown keys skipped) or an array of every field in order; none when
// missing or null.
ApiResult<std::optional<ReviewsQuery>> read_reviews_query_param(const ParamsJson& params);
ApiResult<std::optional<PublicReviewsQuery>> read_public_reviews_query_param(
    const ParamsJson& params);
// `format` of `export_data` (required).
ApiResult<ExportFormat> read_export_format_param(const ParamsJson& params);
// `scope` of `get_assistant` (required).
ApiResult<AssistantScope> read_assistant_scope_param(const ParamsJson& params);
// `layout` of `export_screenshots`; none when missing or null.
ApiResult<std::optional<ScreenshotExportLayout>> read_export_layout_param(
    const ParamsJson& params);

}  // namespace vorlaquin::engine::ipc
