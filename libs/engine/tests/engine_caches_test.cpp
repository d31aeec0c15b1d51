#include <gtest/gtest.h>

#include "vorlaquin/engine/engine.hpp"

namespace vorlaquin::engine {
namespace {

struct Overview {
    int projects = 0;
};

TEST(ResultCache, GivesBackWhatWasPutUnderItsKeyAndType) {
    ResultCache cache;
    EXPECT_EQ(cache.get<Overview>("all"), nullptr);
    cache.put("all", std::make_shared<const Overview>(Overview{3}));
    ASSERT_NE(cache.get<Overview>("all"), nullptr);
    EXPECT_EQ(cache.get<Overview>("all")->projects, 3);
    // Another type under the same key is not a hit, never a wrong cast.
    EXPECT_EQ(cache.get<std::string>("all"), nullptr);

    cache.put("all", std::make_shared<const Overview>(Overview{4}));
    EXPECT_EQ(cache.get<Overview>("all")->projects, 4);
    cache.erase("all");
    EXPECT_EQ(cache.get<Overview>("all"), nullptr);
}

}  // namespace
}  // namespace vorlaquin::engine
