// Query methods whose workflows are not part of the engine yet: the pricing and product-page
// views, the Apple Ads view and bid suggestions, the screenshot import from the store and the
// import preview. Each checks what it can before its workflow is needed (the generic words, the
// project id, the window, the project row) and then answers `unsupported` "<method> is not available yet"; the subsystem that builds the
// workflow replaces the answer with its result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/wire/command_words.hpp"

namespace vorlaquin::engine {

class Engine;

ApiStatus get_pricing(Engine& engine, bool refresh, std::string_view project_id);
ApiStatus get_product_pages(Engine& engine, bool refresh, std::string_view project_id);
// `days` is checked ("Pick 7, 30 or 90 days.") before the project is read.
ApiStatus get_apple_ads(Engine& engine, std::optional<std::uint32_t> days,
                        std::optional<std::string_view> account_id, std::string_view project_id);
ApiStatus get_ads_bids(Engine& engine, const std::optional<std::vector<std::string>>& keywords,
                       std::optional<std::string_view> account_id, std::string_view project_id,
                       std::string_view country);
ApiStatus screenshots_import(Engine& engine, std::optional<std::string_view> locale,
                             std::string_view project_id);
ApiStatus import_preview(Engine& engine, ImportFormat format, std::string_view file_name,
                         std::string_view content);

}  // namespace vorlaquin::engine
