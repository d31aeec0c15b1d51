#include <fstream>

#include <nlohmann/json.hpp>

#include "vorlaquin/console-apple/pricing.hpp"
#include "vorlaquin/testkit/log_capture.hpp"
#include "vorlaquin/testkit/temp_dir.hpp"

namespace vorlaquin::console_apple {
namespace {

// `filled` territories with one point each and `empty` territories without points.
PriceLadders ladder_cache_ladders(int filled, int empty = 0) {
    PriceLadders ladders;
    for (int i = 0; i < filled; ++i)
        ladders["T" + std::to_string(i)] = {{"p" + std::to_string(i), 0.99}};
    for (int i = 0; i < empty; ++i) ladders["E" + std::to_string(i)] = {};
    return ladders;
}

void ladder_cache_write(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct LadderCache : ::testing::Test {
    testkit::TempDir data;
    PricingLadderCache cache{data / "pricing-ladders"};
    static constexpr std::int64_t kNow = 1'750'000'000;
};

TEST_F(LadderCache, FreshForJustUnderAWeekAndWhenFromTheFuture) {
    const PriceLadders ladders = ladder_cache_ladders(2);
    struct Case {
        std::int64_t age;
        bool fresh;
    };
    for (const Case c : {Case{604'799, true}, Case{604'800, false}, Case{-3'600, true}}) {
        cache.save_ladders(ProductKind::InAppPurchase, "123", kNow - c.age, ladders);
        EXPECT_EQ(cache.load_ladders(ProductKind::InAppPurchase, "123", kNow, 2).has_value(),
                  c.fresh)
            << c.age;
    }
    cache.save_ladders(ProductKind::InAppPurchase, "123", kNow, ladders);
    EXPECT_EQ(cache.load_ladders(ProductKind::InAppPurchase, "123", kNow, 2), ladders);
    EXPECT_EQ(cache.load_ladders(ProductKind::Subscription, "123", kNow, 2), std::nullopt);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(cache.folder())) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"iap-123.json"});
}

TEST_F(LadderCache, CompletenessNeedsNinetyPercentOfTerritories) {
    EXPECT_FALSE(ladders_complete(ladder_cache_ladders(156, 19), 175));
    EXPECT_TRUE(ladders_complete(ladder_cache_ladders(157), 175));
    EXPECT_TRUE(ladders_complete(ladder_cache_ladders(9), 10));
    EXPECT_FALSE(ladders_complete(ladder_cache_ladders(0, 1), 0));
    EXPECT_TRUE(ladders_complete(ladder_cache_ladders(1), 0));
    cache.save_ladders(ProductKind::Subscription, "s1", kNow, ladder_cache_ladders(156, 19));
    EXPECT_EQ(cache.load_ladders(ProductKind::Subscription, "s1", kNow, 175), std::nullopt);
}

TEST_F(LadderCache, BadIdsNeverReachAPath) {
    for (const char* id : {"", "../x", "a/b", "a.b", "a_b", "a b"}) {
        cache.save_ladders(ProductKind::InAppPurchase, id, kNow, ladder_cache_ladders(1));
        EXPECT_EQ(cache.load_ladders(ProductKind::InAppPurchase, id, kNow, 1), std::nullopt) << id;
    }
    EXPECT_FALSE(std::filesystem::exists(cache.folder()));
}

TEST_F(LadderCache, FileFormatIsCompactAndTheReaderLenient) {
    const PriceLadders ladders = {{"USA", {{"a", 0.99}, {"b", 1.0}, {"c", 1099.0}}}, {"DEU", {}}};
    EXPECT_EQ(ladder_cache_text(5, ladders),
              R"({"at":5,"ladders":{"DEU":[],"USA":[{"id":"a","price":0.99},)"
              R"({"id":"b","price":1.0},{"id":"c","price":1099.0}]}})");
    struct Case {
        const char* text;
        bool readable;
    };
    const Case cases[] = {
        {R"({"ladders":{"USA":[{"price":1,"id":"a","x":0}]},"at":5,"extra":true})", true},
        {R"([5,{"USA":[["a",0.5]]}])", true},
        {R"({"ladders":{}})", false},
        {R"({"at":5,"at":6,"ladders":{}})", false},
        {R"({"at":"5","ladders":{}})", false},
        {R"({"at":5,"ladders":{"USA":[{"id":"a","price":null}]}})", false},
        {R"({"at":5,"ladders":{}} x)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_ladder_cache(c.text).has_value(), c.readable) << c.text;
    }
}

TEST_F(LadderCache, AnUnreadableFileIsLoggedAndReplacedByTheNextSave) {
    std::filesystem::create_directories(cache.folder());
    ladder_cache_write(cache.folder() / "sub-9.json", R"({"ladders":{}})");
    testkit::LogCapture logs;
    EXPECT_EQ(cache.load_ladders(ProductKind::Subscription, "9", kNow, 1), std::nullopt);
    const auto warnings = logs.with_message("pricing ladder cache unreadable; reading fresh");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, "console_apple::pricing::cache");
    EXPECT_NE(warnings[0].field("error"), nullptr);
    cache.save_ladders(ProductKind::Subscription, "9", kNow, ladder_cache_ladders(1));
    EXPECT_TRUE(cache.load_ladders(ProductKind::Subscription, "9", kNow, 1));
    EXPECT_FALSE(std::filesystem::exists(cache.folder() / "sub-9.json.tmp"));
}

}  // namespace
}  // namespace vorlaquin::console_apple
