#include "vorlaquin/ai/schemas.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlaquin::ai {
namespace {

TEST(AnswerSchemas, SerializeWithSortedMembers) {
    EXPECT_EQ(schema_string().dump(), R"({"type":"string"})");
    EXPECT_EQ(schema_enum({"good", "warn", "bad"}).dump(),
              R"({"enum":["good","warn","bad"],"type":"string"})");
    EXPECT_EQ(schema_array(schema_string()).dump(), R"({"items":{"type":"string"},"type":"array"})");
    EXPECT_EQ(schema_array(schema_string(), 0, 0).dump(),
              R"({"items":{"type":"string"},"maxItems":0,"minItems":0,"type":"array"})");
    EXPECT_EQ(schema_integer(-5, 9).dump(), R"({"maximum":9,"minimum":-5,"type":"integer"})");
    EXPECT_EQ(schema_object({}).dump(),
              R"({"additionalProperties":false,"properties":{},"required":[],"type":"object"})");
    EXPECT_EQ(schema_object({{"b", schema_string()}, {"a", schema_integer(0, 1)}}).dump(),
              R"({"additionalProperties":false,"properties":{"a":{"maximum":1,"minimum":0,)"
              R"("type":"integer"},"b":{"type":"string"}},"required":["b","a"],"type":"object"})");
}

TEST(AnswerSchemas, ListingDraftHasTheStoresNameFields) {
    EXPECT_EQ(listing_draft_schema(Store::google).dump(),
              R"({"additionalProperties":false,"properties":{"short_description":{"maxLength":80,)"
              R"("type":"string"},"title":{"maxLength":30,"type":"string"}},)"
              R"("required":["title","short_description"],"type":"object"})");
    const nlohmann::json apple = listing_draft_schema(Store::apple);
    EXPECT_EQ(apple["required"], nlohmann::json::parse(R"(["title","subtitle","keywords"])"));
    EXPECT_EQ(apple["properties"]["keywords"]["maxLength"], 100);
    EXPECT_EQ(apple["properties"]["subtitle"]["maxLength"], 30);
}

}  // namespace
}  // namespace vorlaquin::ai
