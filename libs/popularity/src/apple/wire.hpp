// The Apple Ads wire: strict readers of its records, and the ASCII upper-casing of the country
// codes it takes.
//
// Strict readers of Apple Ads records: members matched exactly, unknown ones skipped, null counted
// as absent for optional members, whole numbers only as JSON integers within 64 bits. Each error
// is the reader's message, which the client puts after "Apple Ads response: ".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/popularity/error.hpp"

namespace vorlaquin::popularity::strict {

using ReadResult = Result<void, std::string>;

// "string", "integer", "floating point", "boolean", "null", "map" or "sequence".
std::string_view kind_name(const Json& value);

// "invalid type: {kind}, expected {expected}".
std::string invalid_type(const Json& value, std::string_view expected);

// The value is an object, else "invalid type: ..., expected struct {record}".
ReadResult expect_struct(const Json& value, std::string_view record);

// The member, or nullptr when it is absent; `optional_member` also gives nullptr for null.
const Json* member(const Json& object, std::string_view key);
const Json* optional_member(const Json& object, std::string_view key);
// The member, or "missing field `{key}`".
Result<const Json*, std::string> required_member(const Json& object, std::string_view key);

Result<std::uint64_t, std::string> read_u64(const Json& value);
Result<std::string, std::string> read_text(const Json& value);
Result<double, std::string> read_f64(const Json& value);

}  // namespace vorlaquin::popularity::strict

namespace vorlaquin::popularity {

// The failure of a response that does not read: UnexpectedResponse "Apple Ads response: {detail}".
PopularityError ads_response_error(std::string_view detail);

// The body of one page of the campaign query for an app: promotedObjectType "APPSTORE_APP" and
// promotedObjectId the app id (text), with {"fetchTotalCount": true, "offset", "pageSize"}.
Json campaign_query_body(const std::string& app_id, std::uint64_t offset, std::uint32_t page_size);

// Only a-z change ("us" gives "US").
std::string ascii_upper_letters(std::string_view text);

}  // namespace vorlaquin::popularity
