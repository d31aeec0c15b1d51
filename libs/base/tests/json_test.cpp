// The depth limit of outside JSON: where it falls, what the scan skips, and that a document far
// past it is refused without a crash.
#include <gtest/gtest.h>

#include <string>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/testkit/nested_json.hpp"

namespace vorlaquin {
namespace {

using testkit::nested_json;

TEST(JsonDepth, DocumentsNestAtMost256Levels) {
    struct Case {
        std::size_t depth;
        bool read;
    };
    const Case cases[] = {{1, true}, {255, true}, {256, true}, {257, false}, {100000, false}};
    for (const bool objects : {false, true}) {
        for (const Case& c : cases) {
            const std::string text = nested_json(c.depth, objects);
            EXPECT_EQ(json_too_deep(text), !c.read) << c.depth << (objects ? " objects" : "");
            const auto parsed = parse_json(text);
            if (c.read) {
                EXPECT_TRUE(parsed.has_value()) << c.depth;
            } else {
                ASSERT_FALSE(parsed.has_value()) << c.depth;
                EXPECT_EQ(parsed.error(), "JSON nesting is deeper than 256 levels");
            }
        }
    }
}

TEST(JsonDepth, BracketsInsideStringsDoNotCount) {
    const std::string brackets(1000, '[');
    EXPECT_FALSE(json_too_deep("[\"" + brackets + "\"]"));
    // An escaped quote does not end the string.
    EXPECT_FALSE(json_too_deep("{\"a\\\"" + brackets + "\":1}"));
    EXPECT_TRUE(parse_json("[\"" + brackets + "\"]").has_value());
    // Closing brackets never count below zero, so they cannot hide depth that follows.
    EXPECT_TRUE(json_too_deep(std::string(300, ']') + nested_json(257, false)));
}

}  // namespace
}  // namespace vorlaquin
