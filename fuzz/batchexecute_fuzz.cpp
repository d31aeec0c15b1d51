// A Google Play batch RPC answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/store-google/batchexecute.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)vorlaquin::store_google::parse_batchexecute(text);
    return 0;
}
