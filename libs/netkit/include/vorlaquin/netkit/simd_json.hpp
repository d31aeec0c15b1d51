// Reading JSON with simdjson where speed matters, giving nlohmann's values: the readers check and
// walk answers with it, and build nlohmann trees only of what they keep. Include only from .cpp
// files of a target that links simdjson::simdjson (simdjson.h is large, and its settings stay off
// other units). Pure functions, callable from any thread.
#pragma once

#include <string_view>

#include <simdjson.h>

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::netkit {

// The nlohmann tree of an element, with nlohmann's number kinds (integers from 0 up unsigned, below
// 0 signed, others floating). An object naming a member twice keeps the later value, as nlohmann
// does, and sets `repeated` when given.
Json simd_to_json(simdjson::dom::element element, bool* repeated = nullptr);

// Whether the text may hold the number -0, which nlohmann keeps as a signed integer and an element
// cannot tell from 0: a reader that must keep number kinds leaves such a text to nlohmann.
bool may_hold_negative_zero(std::string_view text);

}  // namespace vorlaquin::netkit
