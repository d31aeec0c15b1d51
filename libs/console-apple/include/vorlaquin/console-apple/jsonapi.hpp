// Reading App Store Connect's JSON:API documents: single resources, ids, string attributes, and
// lists walked page by page along `links.next` (at most 50 pages per list).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/client.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

inline constexpr std::uint64_t kAscPageLimit = 50;

// The `data` and `included` items of every page, in page order and document order within a page.
// A resource met on two pages is listed twice.
struct ResourcePages {
    std::vector<nlohmann::json> data;
    std::vector<nlohmann::json> included;
};

// The resource's string `id`, or UnexpectedResponse "resource without id".
Result<std::string, AscError> resource_id(const nlohmann::json& resource);

// The attribute when it is a JSON string; anything else reads as none.
std::optional<std::string> string_attribute(const nlohmann::json& resource, std::string_view name);

// The document's `data` when it is an object, or UnexpectedResponse "expected a single resource
// in 'data'".
Result<nlohmann::json, AscError> single_resource(nlohmann::json document);

// GETs `path` (relative to the API root, with its query) and each `links.next` after it, one at
// a time. A 50th page that still points on is PaginationExceeded (50); a next link that is not an
// absolute URL is UnexpectedResponse "bad links.next: ..."; one on another origin is refused by
// the request layer. Any failure discards the pages read so far.
Result<ResourcePages, AscError> get_all_pages(const AscClient& client, std::string_view path);

}  // namespace vorlaquin::console_apple
