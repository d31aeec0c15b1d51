// Google Play's web pages carry their data as JSON in script blocks of the form
// AF_initDataCallback({key: 'ds:4', ... data: [...] ...}). This header reads those blocks and turns
// the search and details data (which the batch RPC also returns) into the system's records.
//
// Arrays are read by position and every position is tested for presence and type; a text is
// trimmed and an empty one counts as missing. Only a missing name or a missing block of the
// expected shape is an error. Pure functions, callable from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/store-google/errors.hpp"
#include "vorlaquin/store-google/lazy_json.hpp"

namespace vorlaquin::store_google {

// One Google Play app's details: the app as the rest of the system sees it (store google) and the
// listing's extras.
struct PlayDetails {
    AppSummary app;
    std::vector<std::string> screenshots;          // image URLs in listing order
    std::optional<std::string> short_description;  // cleaned; the same text as app.subtitle
    std::optional<std::string> description;        // the full description, cleaned
    std::optional<std::string> header_image;

    friend bool operator==(const PlayDetails&, const PlayDetails&) = default;
};

// One keyed script block of a page. The data is shared and never changed; its tree is built on
// first use, so a reader pays only for the blocks it reads.
struct DataBlock {
    std::string key;  // at most 31 bytes
    LazyJson data;
};

// The keyed blocks of a page in page order. `page_kind` ("search", "details") only names the page
// in errors: NoDataBlocks when no keyed block is found (a consent or captcha page), BadDataBlock
// when a keyed block's data is empty or not JSON (the whole page fails). Every block is checked
// here; none is turned into a tree.
Result<std::vector<DataBlock>, PlayStoreError> collect_data_blocks(std::string_view page,
                                                                   std::string_view page_kind);

// The apps of a search page in result order, without repeats (the first occurrence wins). The
// block "ds:4" is preferred; MissingBlock "search" when no block has the search shape.
Result<std::vector<AppSummary>, PlayStoreError> parse_search_page(std::string_view page);
// The same from search data (a page block or the search RPC's payload).
Result<std::vector<AppSummary>, PlayStoreError> read_search_results(const nlohmann::json& data);

// The details of one app from its details page ("ds:5" preferred); `package` is the fallback id.
Result<PlayDetails, PlayStoreError> parse_details_page(std::string_view page,
                                                       std::string_view package);
// The details from one details record; MissingField "details"/"title" without a name.
Result<PlayDetails, PlayStoreError> read_details_record(const nlohmann::json& record,
                                                        std::string_view fallback_package);
// The package a details record names itself (element 77, 0, else the app link in 41, 0, 2).
std::optional<std::string> record_package_id(const nlohmann::json& record);
// A cluster card of a search result item (the entry whose element 0 is the card).
std::optional<AppSummary> read_cluster_card(const nlohmann::json& entry);

// The public store address of a Play app: https://play.google.com/store/apps/details?id={id}.
std::string play_store_url(std::string_view app_id);

}  // namespace vorlaquin::store_google
