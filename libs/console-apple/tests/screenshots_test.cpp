#include <gtest/gtest.h>

#include "upload_fixture.hpp"
#include "vorlaquin/console-apple/asset_library_spec.hpp"
#include "vorlaquin/console-apple/screenshots.hpp"

namespace vorlaquin::console_apple {
namespace {

using testing::png_bytes;
using testing::png_image;

std::string shot_check_text(const std::vector<ScreenshotSetUpload>& sets) {
    auto checked = check_screenshot_sets(sets);
    return checked ? "ok" : display_asc_error(checked.error());
}

std::string asset_check_text(const std::vector<AssetSetUpload>& sets) {
    auto checked = check_asset_sets(sets);
    return checked ? "ok" : display_asc_error(checked.error());
}

ScreenshotSetUpload shot_set(std::string locale, std::string type,
                             std::vector<ScreenshotImage> images) {
    return {std::move(locale), std::move(type), std::move(images)};
}

TEST(ScreenshotSetCheck, NamesTheSetTheFileAndTheFirstProblem) {
    const auto ok = png_image("a.png", 1284, 2778);
    const std::vector<ScreenshotImage> eleven(11, ok);
    struct Case {
        std::vector<ScreenshotSetUpload> sets;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{shot_set("en-US", "APP_IPHONE_65", {png_image("shot-1.png", 1000, 2000)})},
         "invalid input: en-US APP_IPHONE_65: shot-1.png is 1000×2000; APP_IPHONE_65 takes "
         "1284×2778, 1242×2688 (or turned)"},
        {{shot_set("en-US", "APP_IPHONE_65", {png_image("turned.png", 2778, 1284)})}, "ok"},
        {{shot_set("en-US", "APP_DESKTOP", {png_image("mac.png", 1280, 800)})}, "ok"},
        {{shot_set("en-US", "APP_FUTURE_99", {png_image("any.png", 7, 9)})}, "ok"},
        {{shot_set(" ", "APP_IPHONE_65", {}), shot_set("", "x", {})},
         "invalid input: screenshot set 0: locale is empty"},
        {{shot_set("en-US", "app_iphone_65", {ok})},
         "invalid input: en-US app_iphone_65: invalid display type"},
        {{shot_set("en-US", "APP IPHONE", {ok})},
         "invalid input: en-US APP IPHONE: invalid display type"},
        {{shot_set("en-US", "APP_IPHONE_65", std::vector<ScreenshotImage>(10, ok))}, "ok"},
        {{shot_set("en-US", "APP_IPHONE_65", eleven)},
         "invalid input: en-US APP_IPHONE_65: needs 1 to 10 screenshots, got 11"},
        {{shot_set("en-US", "APP_IPHONE_65", {{"alpha.png", png_bytes(1284, 2778, 6)}})},
         "invalid input: en-US APP_IPHONE_65: alpha.png has an alpha channel; App Store Connect "
         "refuses transparent screenshots"},
        {{shot_set("en-US", "APP_IPHONE_65", {{"palette.png", png_bytes(1284, 2778, 3, "tRNS")}})},
         "ok"},
        {{shot_set("en-US", "APP_IPHONE_65", {{"short.png", png_bytes(1284, 2778).substr(0, 25)}})},
         "invalid input: en-US APP_IPHONE_65: short.png is not a PNG"},
        {{shot_set("en-US", "APP_IPHONE_65",
                   {{"photo.jpg", "\xFF\xD8\xFF\xE0" + std::string(40, 'j')}})},
         "invalid input: en-US APP_IPHONE_65: photo.jpg is not a PNG"},
        {{shot_set("fr", "APP_IPHONE_65", {{"  ", png_bytes(1284, 2778)}})},
         "invalid input: fr APP_IPHONE_65: every screenshot needs a file name and data"},
        {{shot_set("fr", "APP_IPHONE_65", {{"empty.png", ""}})},
         "invalid input: fr APP_IPHONE_65: every screenshot needs a file name and data"},
        {{shot_set("en-US", "APP_IPHONE_65", {ok}), shot_set(" EN-us ", "APP_IPHONE_65", {ok})},
         "invalid input:  EN-us  APP_IPHONE_65: listed twice"},
        {{shot_set("en-US", "APP_IPHONE_65", {ok}),
          shot_set(" EN-us ", "APP_IPHONE_65", {png_image("bad.png", 1, 1)})},
         "invalid input:  EN-us  APP_IPHONE_65: bad.png is 1×1; APP_IPHONE_65 takes 1284×2778, "
         "1242×2688 (or turned)"},
        {{shot_set("en-US", "APP_IPHONE_65", {ok}),
          shot_set("en-US", "APP_IPHONE_67", {png_image("b.png", 1290, 2796)})},
         "ok"},
        {{}, "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(shot_check_text(c.sets), c.expected);
    std::string wrong_chunk = png_bytes(1284, 2778);
    wrong_chunk.replace(12, 4, "IDAT");
    EXPECT_EQ(shot_check_text({shot_set("en", "APP_IPHONE_65", {{"c.png", wrong_chunk}})}),
              "invalid input: en APP_IPHONE_65: c.png is not a PNG");
}

TEST(AssetSetCheck, SizesCountsAndDuplicatesPerKind) {
    const auto header = png_image("h.png", 3840, 1646);
    struct Case {
        std::vector<AssetSetUpload> sets;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{{"en-US", {header}, AssetKind::Header}}, "ok"},
        {{{"en-US", {png_image("h.png", 1646, 3840)}, AssetKind::Header}},
         "invalid input: en-US product page header: h.png is 1646×3840, not a size App Store "
         "Connect takes for the product page header"},
        {{{"en-US", {header, header}, AssetKind::Header}},
         "invalid input: en-US product page header: needs 1 to 1 images, got 2"},
        {{{"en-US", {png_image("s.png", 1920, 1280)}, AssetKind::SearchResult}}, "ok"},
        {{{"en-US", {png_image("s.png", 3840, 2560)}, AssetKind::SearchResult}}, "ok"},
        {{{"en-US", {png_image("s.png", 1800, 1200)}, AssetKind::SearchResult}},
         "invalid input: en-US search result image: s.png is 1800×1200, not a size App Store "
         "Connect takes for the search result image"},
        {{{"en-US", {png_image("s.png", 3000, 2001)}, AssetKind::SearchResult}},
         "invalid input: en-US search result image: s.png is 3000×2001, not a size App Store "
         "Connect takes for the search result image"},
        {{{"en-US", {png_image("d.png", 2034, 1398)}, AssetKind::IphoneDuo}}, "ok"},
        {{{"\t", {header}, AssetKind::Header}}, "invalid input: asset upload 0: locale is empty"},
        {{{"en-US", {{"a.png", png_bytes(3840, 1646, 4)}}, AssetKind::Header}},
         "invalid input: en-US product page header: a.png has an alpha channel; App Store "
         "Connect refuses transparent images"},
        {{{"en-US", {{" ", "x"}}, AssetKind::Header}},
         "invalid input: en-US product page header: every image needs a file name and data"},
        {{{"en-US", {header}, AssetKind::Header}, {"EN-US ", {header}, AssetKind::Header}},
         "invalid input: EN-US  product page header: listed twice"},
        {{{"en-US", {header}, AssetKind::Header},
          {"en-US", {png_image("s.png", 2400, 1600)}, AssetKind::SearchResult}},
         "ok"},
        {{}, "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(asset_check_text(c.sets), c.expected);
}

TEST(ScreenshotChecksum, IsLowercaseHexMd5) {
    EXPECT_EQ(md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(ScreenshotPngHeader, ReadsSizeAndColourFromTheFirst26Bytes) {
    const auto header = read_png_header(png_bytes(1179, 2556, 6));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->size, (PixelSize{1179, 2556}));
    EXPECT_TRUE(header->has_alpha());
    EXPECT_FALSE(read_png_header(png_bytes(1, 1).substr(0, 25)));
}

}  // namespace
}  // namespace vorlaquin::console_apple
