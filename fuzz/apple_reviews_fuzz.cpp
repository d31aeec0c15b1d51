// An App Store customer reviews feed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/store-apple/reviews_feed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)vorlaquin::store_apple::read_reviews_feed(body);
    return 0;
}
