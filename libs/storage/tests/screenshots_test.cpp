#include <gtest/gtest.h>

#include "repo_fixture_history.hpp"
#include "vorlaquin/base/json.hpp"
#include "vorlaquin/storage/screenshots.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

ScreenshotImage image(char id, ImageBytes bytes = {0x89, 'P', 0x00, 'N', 0xff}) {
    return {std::string(64, id), "image/png", 1242, 2688, std::move(bytes)};
}

std::string digest(char c) {
    return std::string(64, c);
}

class Screenshots : public testing::HistoryRepoTest {
  protected:
    // The render-save sequence of the designer: a new fingerprint drops the renders of the old one.
    void store_render(std::string locale, std::uint32_t slot, std::string fingerprint,
                      ImageBytes bytes, std::int64_t ms = 1) {
        for (const auto& r : VQ_ASSERT_OK(list_screenshot_renders(conn(), 1))) {
            if (r.fingerprint != fingerprint) {
                VQ_ASSERT_OK(delete_screenshot_renders(conn(), 1));
                break;
            }
        }
        VQ_ASSERT_OK(upsert_screenshot_render(conn(), 1, locale, "iphone_67", slot, fingerprint,
                                              digest('d'), bytes, at_ms(ms)));
    }
};

TEST_F(Screenshots, DesignLastWriteWins) {
    EXPECT_EQ(VQ_ASSERT_OK(read_screenshot_design(conn(), 1)), std::nullopt);
    VQ_ASSERT_OK(save_screenshot_design(conn(), 1, Json{{"rev", 1}}, at_ms(1)));
    VQ_ASSERT_OK(save_screenshot_design(conn(), 1, Json{{"rev", 2}}, at_ms(2)));
    EXPECT_EQ(VQ_ASSERT_OK(read_screenshot_design(conn(), 1)), (Json{{"rev", 2}}));
    VQ_ASSERT_OK(execute(conn(), "UPDATE screenshot_designs SET design = '{'"));
    EXPECT_FALSE(read_screenshot_design(conn(), 1));
}

TEST_F(Screenshots, ImagesKeepTheFirstImportAndTheirBytesExactly) {
    VQ_ASSERT_OK(insert_screenshot_image(conn(), 1, image('a'), at_ms(10)));
    VQ_ASSERT_OK(insert_screenshot_image(conn(), 1, image('a', {1, 2}), at_ms(20)));
    VQ_ASSERT_OK(insert_screenshot_image(conn(), 2, image('a', {}), at_ms(30)));
    VQ_ASSERT_OK(insert_screenshot_image(conn(), 1, image('b'), at_ms(40)));
    EXPECT_EQ(VQ_ASSERT_OK(read_screenshot_image(conn(), 1, digest('a'))), image('a'));
    EXPECT_EQ(VQ_ASSERT_OK(read_screenshot_image(conn(), 2, digest('a'))), image('a', {}));
    EXPECT_EQ(VQ_ASSERT_OK(read_screenshot_image(conn(), 1, digest('c'))), std::nullopt);
    EXPECT_EQ(count("SELECT typeof(bytes) = 'blob' FROM screenshot_images WHERE project_id = 2"),
              1);
    EXPECT_EQ(VQ_ASSERT_OK(list_screenshot_image_sizes(conn(), 1)).size(), 2u);

    EXPECT_EQ(VQ_ASSERT_OK(list_screenshot_image_ids_before(conn(), 1, at_ms(40))),
              (std::vector<std::string>{digest('a')}));
    VQ_ASSERT_OK(delete_screenshot_image(conn(), 1, digest('a')));
    EXPECT_EQ(VQ_ASSERT_OK(list_screenshot_image_sizes(conn(), 1)),
              (std::vector<ScreenshotImageSize>{{digest('b'), 1242, 2688}}));

    auto jpeg = image('c');
    jpeg.mime = "image/gif";
    auto refused = insert_screenshot_image(conn(), 1, jpeg, at_ms(1));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is_constraint_violation());
}

TEST_F(Screenshots, RenderCacheHoldsOneFingerprint) {
    store_render("en-US", 10, "A", {1});
    store_render("en-US", 2, "A", {2});
    store_render("de-DE", 0, "A", {3});
    store_render("en-US", 2, "A", {4, 4}, 9);
    std::vector<std::pair<std::string, std::uint32_t>> order;
    for (const auto& r : VQ_ASSERT_OK(list_screenshot_renders(conn(), 1))) {
        order.emplace_back(r.locale, r.slot);
    }
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::uint32_t>>{
                         {"de-DE", 0}, {"en-US", 2}, {"en-US", 10}}));
    EXPECT_EQ(VQ_ASSERT_OK(read_screenshot_render_bytes(conn(), 1, "en-US", "iphone_67", 2)),
              (ImageBytes{4, 4}));
    EXPECT_EQ(VQ_ASSERT_OK(read_screenshot_render_bytes(conn(), 1, "en-US", "iphone_67", 3)),
              std::nullopt);

    store_render("fr-FR", 1, "B", {5});
    EXPECT_EQ(VQ_ASSERT_OK(list_screenshot_renders(conn(), 1)),
              (std::vector<ScreenshotRenderInfo>{{"fr-FR", "iphone_67", 1, "B", digest('d')}}));
}

}  // namespace
}  // namespace vorlaquin::storage
