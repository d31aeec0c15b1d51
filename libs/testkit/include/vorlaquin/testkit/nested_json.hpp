// Deeply nested JSON text, for the tests of the depth limit every reader of outside JSON keeps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlaquin::testkit {

// `depth` arrays inside each other, or objects each holding the next as its member "k", around
// `inner`: nested_json(2, false) is [[1]], nested_json(1, true, "null") is {"k":null}.
inline std::string nested_json(std::size_t depth, bool objects, std::string_view inner = "1") {
    const std::string_view open = objects ? "{\"k\":" : "[";
    const char close = objects ? '}' : ']';
    std::string text;
    text.reserve(depth * (open.size() + 1) + inner.size());
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    text.append(depth, close);
    return text;
}

}  // namespace vorlaquin::testkit
