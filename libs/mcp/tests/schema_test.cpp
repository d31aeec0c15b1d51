#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/mcp/schema.hpp"

namespace vorlaquin::mcp {
namespace {

using SchemaJson = nlohmann::json;

TEST(SchemaBuildersTest, EmitExactlyTheirKeysInByteOrder) {
    struct Case {
        SchemaJson built;
        const char* text;
    };
    const std::vector<Case> cases{
        {object_schema({}, {}),
         R"({"additionalProperties":false,"properties":{},"type":"object"})"},
        {id_schema("Id."), R"({"description":"Id.","maxLength":64,"minLength":1,"type":"string"})"},
        {text_schema("T.", 0, 9),
         R"({"description":"T.","maxLength":9,"minLength":0,"type":"string"})"},
        {integer_schema("N.", 0, 400),
         R"({"description":"N.","maximum":400,"minimum":0,"type":"integer"})"},
        {integer_schema("N.", -5, 5),
         R"({"description":"N.","maximum":5,"minimum":-5,"type":"integer"})"},
        {enum_schema({"b", "a"}, "E."), R"({"description":"E.","enum":["b","a"],"type":"string"})"},
        {boolean_schema("B."), R"({"description":"B.","type":"boolean"})"},
        {market_schema(),
         R"({"description":"Market = ISO 3166-1 alpha-2 country code, e.g. \"us\", \"de\".","pattern":"^[A-Za-z]{2}$","type":"string"})"},
        {color_schema("C."),
         R"({"description":"C.","pattern":"^#[0-9a-fA-F]{6}$","type":"string"})"},
        {array_schema(boolean_schema("x"), "A.", 1, 3),
         R"({"description":"A.","items":{"description":"x","type":"boolean"},"maxItems":3,"minItems":1,"type":"array"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built.dump(), c.text);
}

TEST(SchemaBuildersTest, ObjectKeepsRequiredOrderWhilePropertiesSort) {
    const SchemaJson schema =
        object_schema({{"projectId", id_schema("P.")}, {"keywords", boolean_schema("K.")}},
                      {"projectId", "keywords"});
    EXPECT_EQ(schema.at("required"), SchemaJson::array({"projectId", "keywords"}));
    EXPECT_EQ(schema.at("properties").begin().key(), "keywords");
}

TEST(SchemaBuildersTest, PriceItemRequiresCountryOnlyWithIt) {
    const SchemaJson plain = price_item_schema("Price.", false);
    EXPECT_EQ(plain.at("required"), SchemaJson::array({"productId", "price"}));
    EXPECT_FALSE(plain.at("properties").contains("country"));
    EXPECT_EQ(plain.at("description"), "Price.");
    EXPECT_EQ(plain.at("properties").at("price").at("type"), SchemaJson::array({"number", "null"}));
    const SchemaJson per_country = price_item_schema("Price.", true);
    EXPECT_EQ(per_country.at("required"), SchemaJson::array({"productId", "price", "country"}));
    EXPECT_TRUE(per_country.at("properties").contains("country"));
}

TEST(SchemaBuildersTest, ListingFieldsRequireTheLocale) {
    const SchemaJson schema = listing_fields_schema();
    EXPECT_EQ(schema.at("required"), SchemaJson::array({"locale"}));
    EXPECT_EQ(schema.at("properties").size(), 7U);
    EXPECT_EQ(schema.at("properties").at("description").at("maxLength"), 8000);
}

}  // namespace
}  // namespace vorlaquin::mcp
