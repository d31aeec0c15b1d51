// A popularity file the owner imports: any bytes (UTF-8 or UTF-16 text, CSV or TSV, any header).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/base/clock.hpp"
#include "vorlaquin/popularity/import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vorlaquin::ManualClock clock;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    (void)vorlaquin::popularity::parse_popularity_import(clock, content, vorlaquin::Store::apple,
                                                         "us");
    return 0;
}
