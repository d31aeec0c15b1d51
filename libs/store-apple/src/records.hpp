// Strict reading of the stores' JSON records: a member of the wrong JSON type, a record member
// given twice or a missing required member makes the answer unreadable, with the reader's message.
// Private to the library.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/result.hpp"
#include "vorlaquin/netkit/json_read.hpp"

namespace vorlaquin::store_apple::detail {

// "integer `-1`", "string \"x\"", "map", ... as in the reader's type errors.
std::string describe(const Json& value);
std::string invalid_type(const Json& value, std::string_view expected);

// A record read by member name, from an object or (positionally, in `fields` order) an array.
class Record {
  public:
    // Fails when `value` is neither an object nor an array, or an array has more elements than
    // `fields`.
    static Result<Record, std::string> of(const Json& value,
                                          std::span<const std::string_view> fields,
                                          std::string_view what);
    // The member, or nullptr when absent.
    const Json* get(std::string_view name) const;

  private:
    const Json* value_ = nullptr;
    std::span<const std::string_view> fields_;
};

// Optional members: absent and null read as nullopt.
Result<std::optional<std::string>, std::string> opt_string(const Json* value);
Result<std::optional<std::uint64_t>, std::string> opt_u64(const Json* value);
Result<std::optional<float>, std::string> opt_f32(const Json* value);
// Absent: empty; null: empty when `null_ok`, else a type error.
Result<std::vector<std::string>, std::string> string_list(const Json* value, bool null_ok);

// Whether a repeated member sits in an object whose path matches `pattern` ("*" matches any one
// step).
bool repeated_at(const std::vector<netkit::RepeatedMember>& repeated,
                 std::initializer_list<std::string_view> pattern, std::string* key = nullptr);

}  // namespace vorlaquin::store_apple::detail
