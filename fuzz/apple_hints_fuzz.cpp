// An App Store search-hints answer (a property list).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/store-apple/hints.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    (void)vorlaquin::store_apple::parse_hint_terms(answer);
    return 0;
}
