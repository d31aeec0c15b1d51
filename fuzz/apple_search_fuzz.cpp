// An App Store web search answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/store-apple/web_search.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)vorlaquin::store_apple::parse_store_search(body);
    return 0;
}
