// Screenshot sets before they are sent: the input records of a screenshot upload, the local check
// of a whole batch (display types, counts, PNG headers, pixel sizes, duplicates), and the MD5
// checksum App Store Connect is given for every uploaded file.
//
// Pure functions over borrowed data; safe on any thread. A check gives the first problem of the
// batch as an InvalidInput error, so its display text begins with "invalid input: ".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/base/result.hpp"
#include "vorlaquin/console-apple/error.hpp"

namespace vorlaquin::console_apple {

// The most screenshots one set holds.
inline constexpr std::size_t kMaxScreenshotsPerSet = 10;

struct ScreenshotImage {
    std::string file_name;  // as the caller gives it
    std::string bytes;      // the file as it will be uploaded
};

struct ScreenshotSetUpload {
    std::string locale;                   // compared after trimming
    std::string display_type;             // Apple's screenshotDisplayType, e.g. "APP_IPHONE_65"
    std::vector<ScreenshotImage> images;  // in store order
};

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// What the first 26 bytes of a PNG say.
struct PngHeader {
    PixelSize size;
    std::uint8_t colour_type = 0;
    bool has_alpha() const { return colour_type == 4 || colour_type == 6; }
};

// The header of a PNG file (signature, then an IHDR chunk); none for anything else, a file
// shorter than 26 bytes included. Reads nothing past byte 26.
std::optional<PngHeader> read_png_header(std::string_view bytes);

// The sizes a display type takes (either way round), in the order messages list them; empty for
// a display type the table does not know, which takes any size.
std::span<const PixelSize> display_type_sizes(std::string_view display_type);

Result<void, AscError> check_screenshot_sets(const std::vector<ScreenshotSetUpload>& sets);

// 32 lowercase hexadecimal digits of the MD5 digest (RFC 1321).
std::string md5_hex(std::string_view bytes);

}  // namespace vorlaquin::console_apple
