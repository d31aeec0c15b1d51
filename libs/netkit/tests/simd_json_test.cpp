// simdjson's reading must give nlohmann's values with nlohmann's number kinds, or leave the text
// to nlohmann.
#include "vorlaquin/netkit/simd_json.hpp"

#include <gtest/gtest.h>

#include "vorlaquin/netkit/json_read.hpp"

namespace vorlaquin::netkit {
namespace {

TEST(SimdJson, ReadingKeepsNlohmannValuesAndNumberKinds) {
    const std::string texts[] = {
        R"({"results":[{"trackId":1,"averageUserRating":4.5,"n":null,"ok":true,"s":["a","b"]}]})",
        R"([-0, 0, -1, 1.5, -0.0, 1e2, 9223372036854775807, 18446744073709551615])",
        R"([18446744073709551616, -9223372036854775809])",
        R"({"url":"https://img.test/a-0-0.png","n":-0})",
        R"(["\ud83d\ude00 caf\u00e9 \"q\" \\ \/ \n"])",
        R"({"b":{"x":[{}]},"a":[[[]]]})",
        "\"text\"",
        "  17  ",
    };
    for (const std::string& text : texts) {
        const Json expected = Json::parse(text);
        std::vector<RepeatedMember> repeated;
        for (const auto& read : {read_json_document(text), read_json_document(text, repeated)}) {
            ASSERT_TRUE(read) << text;
            EXPECT_EQ(*read, expected) << text;
            EXPECT_EQ(read->dump(), expected.dump()) << text;
            std::vector<Json::value_t> kinds, expected_kinds;
            auto kinds_of = [](const Json& value, std::vector<Json::value_t>& out,
                               auto& self) -> void {
                out.push_back(value.type());
                if (value.is_structured()) {
                    for (const Json& item : value) self(item, out, self);
                }
            };
            kinds_of(*read, kinds, kinds_of);
            kinds_of(expected, expected_kinds, kinds_of);
            EXPECT_EQ(kinds, expected_kinds) << text;
        }
        EXPECT_TRUE(repeated.empty());
    }
}

TEST(SimdJson, RepeatedMembersKeepTheLaterValueAndAreTold) {
    simdjson::dom::parser parser;
    const std::string text = R"([{"a":1,"a":2},{"b":3}])";
    simdjson::dom::element element;
    ASSERT_FALSE(parser.parse(text).get(element));
    bool repeated = false;
    EXPECT_EQ(simd_to_json(element, &repeated), Json::parse(text));
    EXPECT_TRUE(repeated);
}

TEST(SimdJson, NegativeZeroIsSeenOnlyWhereANumberCanStand) {
    const std::pair<std::string, bool> cases[] = {
        {"-0", true},      {"[1,-0]", true},           {"{\"a\": -0}", true}, {"[-0.5]", false},
        {"[-0e1]", false}, {"\"img-0-0.png\"", false}, {"[1, -05]", false},   {"", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(may_hold_negative_zero(text), expected) << text;
    }
}

}  // namespace
}  // namespace vorlaquin::netkit
