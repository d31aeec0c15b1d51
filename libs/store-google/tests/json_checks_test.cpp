// The quick checks (simdjson) must accept exactly what the tree reader accepts, find the same end
// of a page block, and build the same trees; LazyJson builds a tree once for every copy.
#include <gtest/gtest.h>

#include <thread>

#include "json_text.hpp"
#include "play_fixture.hpp"
#include "vorlaquin/store-google/batchexecute.hpp"
#include "vorlaquin/store-google/lazy_json.hpp"

namespace vorlaquin::store_google {
namespace {

using namespace std::string_literals;

const std::string kJsonCheckCases[] = {
    "[1,\"a\",null,true,{\"b\":[2.5,-3]}]",
    "{\"a\":1,\"a\":2}",
    "[18446744073709551615,18446744073709551616,-9223372036854775809]",
    "\xEF\xBB\xBF[1]",
    "[\"\\ud83d\\ude00 caf\\u00e9 \\\"q\\\"\"]",
    "[\"\\udc00\"]",
    "[\"a\x01\"]",
    "[\"\xff\"]",
    "[1e400]",
    "[1,]",
    "[01]",
    "12 [1]",
    "12",
    "-0",
    "\"text\"",
    "  true  ",
    "[1]\0garbage"s,
    "12\0 [1]"s,
    "",
    "   ",
    std::string(128, '[') + std::string(128, ']'),
    std::string(129, '[') + std::string(129, ']'),
    "[" + std::string(129, '[') + "\"]]]\"" + std::string(129, ']'),
};

TEST(JsonChecks, DocumentCheckAgreesWithTheTreeReader) {
    for (const std::string& text : kJsonCheckCases) {
        const auto tree = detail::parse_json_document(text);
        EXPECT_EQ(detail::is_json_document(text), tree.has_value()) << text;
        if (!tree) continue;
        const Json built = detail::build_checked_json(text);
        EXPECT_EQ(built, *tree) << text;
        EXPECT_EQ(built.dump(), tree->dump()) << text;
    }
}

TEST(JsonChecks, PrefixCheckFindsTheSameEndOrError) {
    const std::string kTail = ", sideChannel: {}});</script><p>]</p>";
    std::vector<std::string> texts;
    for (const std::string& value : kJsonCheckCases) {
        texts.push_back(value + kTail);
        texts.push_back(value);
    }
    texts.insert(
        texts.end(),
        {
            "[1], later: [2]});</script>",               // the last bracket is not the value's
            "{\"a\":[1]}, sideChannel: {}});</script>",  // an object: its end found by counting
            "[\"</script>\", 1]" + kTail,                // the script end inside a text
            "[1,2" + kTail,
            "12abc, x",
            "[[1]]]" + kTail,
        });
    for (const std::string& text : texts) {
        const auto tree = detail::parse_json_prefix(text);
        const auto end = detail::check_json_prefix(text);
        ASSERT_EQ(end.has_value(), tree.has_value()) << text;
        if (tree) {
            EXPECT_EQ(*end, tree->end) << text;
        } else {
            EXPECT_EQ(end.error(), tree.error()) << text;
        }
    }
}

TEST(JsonChecks, LazyJsonBuildsOneTreeForEveryCopy) {
    const LazyJson empty;
    EXPECT_TRUE(empty == nullptr);
    EXPECT_EQ(empty.get(), nullptr);

    const LazyJson given = std::make_shared<const Json>(Json::array({1}));
    EXPECT_EQ(*given, Json::array({1}));

    const LazyJson lazy = LazyJson::from_checked_text("[1,{\"a\":\"b\"}]");
    std::vector<const Json*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([copy = lazy, &seen, i] { seen[i] = copy.get(); });
    }
    for (auto& t : threads) t.join();
    for (const Json* tree : seen) EXPECT_EQ(tree, lazy.get());
    EXPECT_EQ(*lazy, Json::parse("[1,{\"a\":\"b\"}]"));
}

TEST(JsonChecks, BatchexecuteReadsNumbersBeyondSixtyFourBits) {
    // Such a number makes simdjson refuse the answer; the tree reader's reading serves instead.
    const std::string text =
        ")]}'\n[[\"wrb.fr\",\"a\",\"[18446744073709551616]\",null,null,[18446744073709551616],"
        "1e2]]";
    auto envelopes = parse_batchexecute(text);
    ASSERT_TRUE(envelopes) << display_store_google_error(envelopes.error());
    ASSERT_EQ(envelopes->size(), 1u);
    const RpcEnvelope& envelope = (*envelopes)[0];
    ASSERT_FALSE(envelope.payload_missing);
    EXPECT_EQ(*envelope.payload, Json::parse("[18446744073709551616]"));
    EXPECT_EQ(envelope.error_code, -1);
    EXPECT_EQ(envelope.tag, "100.0");
}

}  // namespace
}  // namespace vorlaquin::store_google
