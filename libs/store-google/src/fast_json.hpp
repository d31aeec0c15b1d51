// Checking and reading store JSON quickly with simdjson, with the acceptance of the nlohmann reader
// in json_text.hpp: a text passes exactly when parse_json_document (or parse_json_prefix) would
// give a value. simdjson is stricter in a few places (integers beyond 64 bits, a leading byte
// order mark); there nlohmann decides. Private to the library; include it only from .cpp files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json_text.hpp"
#include "vorlaquin/netkit/simd_json.hpp"

namespace vorlaquin::store_google::detail {

// Each thread has one parser per slot; an element read into a slot stays valid until that slot's
// next read on the same thread, so a reader can walk an answer while it checks the texts inside.
enum class JsonSlot { answer, inner, tree };

// Reads one JSON document. `readable_after` is how many bytes past the text's end belong to the
// same buffer (simdjson reads up to SIMDJSON_PADDING bytes past the end; below that it copies).
std::optional<simdjson::dom::element> read_json_document(std::string_view text,
                                                         std::size_t readable_after, JsonSlot slot);

}  // namespace vorlaquin::store_google::detail
