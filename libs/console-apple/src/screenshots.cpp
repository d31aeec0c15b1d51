#include "vorlaquin/console-apple/screenshots.hpp"

#include <array>

#include <openssl/evp.h>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::console_apple {

namespace {

struct DisplayTypeSizes {
    std::string_view display_type;
    std::vector<PixelSize> sizes;
};

const std::vector<DisplayTypeSizes>& display_type_table() {
    static const std::vector<DisplayTypeSizes> table = {
        {"APP_IPHONE_67", {{1320, 2868}, {1290, 2796}, {1260, 2736}}},
        {"APP_IPHONE_65", {{1284, 2778}, {1242, 2688}}},
        {"APP_IPHONE_61", {{1206, 2622}, {1179, 2556}}},
        {"APP_IPHONE_58", {{1170, 2532}, {1125, 2436}, {1080, 2340}}},
        {"APP_IPHONE_55", {{1242, 2208}}},
        {"APP_IPAD_PRO_3GEN_129", {{2064, 2752}, {2048, 2732}}},
        {"APP_IPAD_PRO_129", {{2048, 2732}}},
        {"APP_IPAD_PRO_3GEN_11", {{1488, 2266}, {1668, 2420}, {1668, 2388}, {1640, 2360}}},
        {"APP_IPAD_105", {{1668, 2224}}},
        {"APP_DESKTOP", {{800, 1280}, {900, 1440}, {1600, 2560}, {1800, 2880}}},
        {"APP_WATCH_ULTRA", {{422, 514}, {410, 502}}},
        {"APP_WATCH_SERIES_10", {{416, 496}}},
        {"APP_WATCH_SERIES_7", {{396, 484}}},
    };
    return table;
}

bool well_formed_display_type(std::string_view display_type) {
    if (display_type.empty()) return false;
    for (char c : display_type) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

std::uint32_t big_endian_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::string size_text(PixelSize size) {
    return std::to_string(size.width) + "×" + std::to_string(size.height);
}

bool takes_either_way(std::span<const PixelSize> sizes, PixelSize size) {
    for (const PixelSize& accepted : sizes) {
        if (accepted == size || accepted == PixelSize{size.height, size.width}) return true;
    }
    return false;
}

// The problem of one image of a screenshot set, or none.
std::optional<std::string> screenshot_image_problem(const ScreenshotImage& image,
                                                    std::string_view display_type) {
    if (trim_unicode(image.file_name).empty() || image.bytes.empty()) {
        return "every screenshot needs a file name and data";
    }
    const auto header = read_png_header(image.bytes);
    if (!header) return image.file_name + " is not a PNG";
    if (header->has_alpha()) {
        return image.file_name +
               " has an alpha channel; App Store Connect refuses transparent screenshots";
    }
    const auto sizes = display_type_sizes(display_type);
    if (!sizes.empty() && !takes_either_way(sizes, header->size)) {
        std::string listed;
        for (const PixelSize& size : sizes) {
            if (!listed.empty()) listed += ", ";
            listed += size_text(size);
        }
        return image.file_name + " is " + size_text(header->size) + "; " +
               std::string(display_type) + " takes " + listed + " (or turned)";
    }
    return std::nullopt;
}

bool same_locale(std::string_view a, std::string_view b) {
    return iequals_ascii(trim_unicode(a), trim_unicode(b));
}

}  // namespace

std::optional<PngHeader> read_png_header(std::string_view bytes) {
    static constexpr std::array<unsigned char, 8> kSignature = {0x89, 0x50, 0x4E, 0x47,
                                                                0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 26) return std::nullopt;
    for (std::size_t i = 0; i < kSignature.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) != kSignature[i]) return std::nullopt;
    }
    if (bytes.substr(12, 4) != "IHDR") return std::nullopt;
    PngHeader header;
    header.size = {big_endian_u32(bytes, 16), big_endian_u32(bytes, 20)};
    header.colour_type = static_cast<std::uint8_t>(bytes[25]);
    return header;
}

std::span<const PixelSize> display_type_sizes(std::string_view display_type) {
    for (const auto& row : display_type_table()) {
        if (row.display_type == display_type) return row.sizes;
    }
    return {};
}

Result<void, AscError> check_screenshot_sets(const std::vector<ScreenshotSetUpload>& sets) {
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const ScreenshotSetUpload& set = sets[i];
        const std::string label = set.locale + " " + set.display_type;
        if (trim_unicode(set.locale).empty()) {
            return unexpected(AscError::invalid_input("screenshot set " + std::to_string(i) +
                                                      ": locale is empty"));
        }
        if (!well_formed_display_type(set.display_type)) {
            return unexpected(AscError::invalid_input(label + ": invalid display type"));
        }
        if (set.images.empty() || set.images.size() > kMaxScreenshotsPerSet) {
            return unexpected(AscError::invalid_input(
                label + ": needs 1 to " + std::to_string(kMaxScreenshotsPerSet) +
                " screenshots, got " + std::to_string(set.images.size())));
        }
        for (const ScreenshotImage& image : set.images) {
            if (auto problem = screenshot_image_problem(image, set.display_type)) {
                return unexpected(AscError::invalid_input(label + ": " + *problem));
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (sets[j].display_type == set.display_type &&
                same_locale(sets[j].locale, set.locale)) {
                return unexpected(AscError::invalid_input(label + ": listed twice"));
            }
        }
    }
    return {};
}

std::string md5_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace vorlaquin::console_apple
