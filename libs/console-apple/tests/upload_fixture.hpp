// Pieces the upload tests share: PNG headers of chosen sizes, and transfer options on a short
// poll schedule.
#pragma once

#include <cstdint>
#include <string>

#include "vorlaquin/console-apple/asset_transfer.hpp"
#include "vorlaquin/console-apple/screenshots.hpp"

namespace vorlaquin::console_apple::testing {

inline void put_big_endian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A PNG signature and IHDR chunk of the size and colour type, then `tail` (which makes files of
// one size differ).
inline std::string png_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t colour = 2,
                             const std::string& tail = "") {
    std::string out = "\x89PNG\r\n\x1a\n";
    put_big_endian(out, 13);
    out += "IHDR";
    put_big_endian(out, width);
    put_big_endian(out, height);
    out += static_cast<char>(8);
    out += static_cast<char>(colour);
    out += std::string(3, '\0');
    out += "CRC!";
    return out + tail;
}

inline ScreenshotImage png_image(const std::string& name, std::uint32_t width, std::uint32_t height,
                                 const std::string& tail = "") {
    return {name, png_bytes(width, height, 2, tail)};
}

// The engine's options, with a poll schedule of 1 s waits for at most 3 s.
inline TransferOptions short_transfer_options() {
    TransferOptions options;
    options.poll.first_delay = std::chrono::seconds{1};
    options.poll.factor = 1.0;
    options.poll.max_delay = std::chrono::seconds{1};
    options.poll.total = std::chrono::seconds{3};
    return options;
}

}  // namespace vorlaquin::console_apple::testing
