// An App Store lookup answer (iTunes JSON), through each of its readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/store-apple/itunes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sa = vorlaquin::store_apple;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)sa::parse_lookup_apps(body);
    (void)sa::parse_itunes_summaries(body);
    (void)sa::find_lookup_app(body, "284882215");
    return 0;
}
