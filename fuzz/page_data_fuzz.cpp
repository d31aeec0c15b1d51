// A Google Play web page: its keyed script blocks, then the search and details readers over them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/store-google/page_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sg = vorlaquin::store_google;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    auto blocks = sg::collect_data_blocks(page, "search");
    if (!blocks) {
        return 0;
    }
    (void)sg::parse_search_page(page);
    (void)sg::parse_details_page(page, "com.example.app");
    return 0;
}
