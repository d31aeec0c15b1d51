#include "vorlaquin/base/store.hpp"

#include <gtest/gtest.h>

namespace vorlaquin {
namespace {

TEST(StoreTest, WireNamesRoundTripAndParseIsExact) {
    for (Store store : {Store::apple, Store::google}) {
        EXPECT_EQ(parse_store(store_wire_name(store)), store);
    }
    EXPECT_EQ(store_wire_name(Store::google), "google");
    EXPECT_EQ(parse_store("Apple"), std::nullopt);
    EXPECT_EQ(parse_store(""), std::nullopt);
    static_assert(Store::apple < Store::google, "tables list the App Store first");
}

}  // namespace
}  // namespace vorlaquin
