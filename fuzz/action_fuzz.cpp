// Command text as the window and the IPC channel hand it over: parsed, then read as an Action.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vorlaquin/engine/wire/action.hpp"
#include "vorlaquin/engine/wire/value.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace wire = vorlaquin::engine::wire;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = wire::parse_value(text);
    if (!parsed) {
        return 0;
    }
    auto action = vorlaquin::engine::read_action(*parsed);
    if (action) {
        // What was read must write back without failing.
        (void)wire::to_text(vorlaquin::engine::encode_action(*action));
    }
    return 0;
}
