// A stored JSON document (the settings document under `app.settings`) as the database hands it back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/engine/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = vorlaquin::parse_json(text);
    if (!parsed) {
        return 0;
    }
    (void)vorlaquin::to_compact_json(*parsed);
    auto settings = vorlaquin::engine::settings_from_value(*parsed);
    if (settings) {
        (void)vorlaquin::engine::settings_to_stored_text(*settings);
    }
    return 0;
}
