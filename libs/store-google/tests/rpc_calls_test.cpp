#include "vorlaquin/store-google/rpc_calls.hpp"

#include <gtest/gtest.h>

#include "play_fixture.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::store_google {
namespace {

using namespace testing;

RpcEnvelope envelope(std::string rpc, std::optional<Json> payload,
                     std::optional<std::string> tag = "generic", std::int64_t code = -1) {
    RpcEnvelope e;
    e.rpc_id = std::move(rpc);
    if (payload) e.payload = std::make_shared<const Json>(std::move(*payload));
    e.payload_missing = e.payload == nullptr;
    e.error_code = code;
    e.tag = std::move(tag);
    return e;
}

TEST(RpcCalls, PayloadsHaveTheirFixedShapes) {
    const RpcCall search = search_call("  photo editor");
    EXPECT_EQ(search.rpc_id, "lGYRle");
    EXPECT_EQ(search.tag, "generic");
    const Json s = Json::parse(search.payload);
    EXPECT_EQ(s[0][2], Json::array({"  photo editor"}));
    EXPECT_EQ(s[0][1][3].size(), 42u);
    EXPECT_EQ(s[0][1][4][2].dump().size(), 232u);
    EXPECT_EQ(s[1], Json::array({1}));

    const RpcCall details = details_call("com.x.y", 7);
    EXPECT_EQ(details.rpc_id, "Ws7gDc");
    EXPECT_EQ(details.tag, "7");
    const Json d = Json::parse(details.payload);
    EXPECT_EQ(d[2][0].size(), 44u);
    EXPECT_EQ(d[3], s[0][1][4][2]);
    EXPECT_EQ(d[5], Json::parse(R"([["com.x.y",7]])"));

    EXPECT_EQ(suggest_call(" kids games ").payload, R"([[null,["kids games"],[10],[2],4]])");
    EXPECT_EQ(reviews_call("com.x.y", std::nullopt).payload,
              R"([null,null,[2,2,[100,null,null],null,[]],["com.x.y",7]])");
    EXPECT_EQ(reviews_call("com.x.y", "tok\"en").payload,
              R"([null,null,[2,2,[100,null,"tok\"en"],null,[]],["com.x.y",7]])");
}

TEST(ReadSearchEnvelope, MissingOrRefusedEnvelopes) {
    auto none = read_search_envelope({envelope("IJ4APc", Json::array())});
    ASSERT_FALSE(none);
    EXPECT_EQ(display_store_google_error(none.error()),
              "Google Play parse error: no data block with the expected search rpc structure");
    auto refused = read_search_envelope({envelope("lGYRle", std::nullopt, "generic", 3)});
    ASSERT_FALSE(refused);
    EXPECT_EQ(display_store_google_error(refused.error()),
              "Google Play parse error: Play refused RPC lGYRle (code 3)");
    const Json data = search_data({main_item(details_record({"a.b", "AB"}), "a.b")});
    auto found = read_search_envelope({envelope("lGYRle", data)});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0].id, "a.b");
}

TEST(ReadDetailsRecords, MatchesRepliesToTheirPackages) {
    const std::vector<std::string> asked = {"pkg.a", "pkg.b", "pkg.c"};
    RecordSpec names_b{"pkg.b", "Bee"};
    RecordSpec names_none{"", "Unnamed"};
    Json unnamed = details_record(names_none);
    unnamed[77] = nullptr;
    const std::vector<RpcEnvelope> envelopes = {
        envelope("Ws7gDc", details_data(details_record(names_b)), "1"),
        envelope("Ws7gDc", details_data(unnamed), "3"),
        envelope("Ws7gDc", details_data(details_record({"pkg.a", "Zero"})), "0"),
        envelope("Ws7gDc", details_data(details_record({"pkg.a", "Four"})), "4"),
        envelope("Ws7gDc", details_data(details_record({"pkg.a", "Ex"})), "x"),
        envelope("Ws7gDc", details_data(details_record({"pkg.a", "Untagged"})), std::nullopt),
        envelope("lGYRle", details_data(details_record({"pkg.a", "Other rpc"})), "1"),
        envelope("Ws7gDc", std::nullopt, "2"),
        envelope("Ws7gDc", Json::array({nullptr, Json::array({1, 2})}), "+2"),
    };
    const DetailsReplies replies = read_details_records(envelopes, asked);
    EXPECT_EQ(replies.skipped, 2u);
    ASSERT_EQ(replies.records.size(), 2u);
    EXPECT_EQ(replies.records.at("pkg.b").app.name, "Bee");
    EXPECT_EQ(replies.records.at("pkg.c").app.name, "Unnamed");
    EXPECT_EQ(replies.records.at("pkg.c").app.id, "pkg.c");
    EXPECT_FALSE(replies.records.contains("pkg.a"));
}

TEST(ReadDetailsRecords, UnreadableRecordIsLoggedNotSkipped) {
    testkit::LogCapture log;
    Json nameless = details_record({"pkg.a", "x"});
    nameless[0] = Json::array({""});
    const DetailsReplies replies =
        read_details_records({envelope("Ws7gDc", details_data(nameless), "1")}, {"pkg.a"});
    EXPECT_EQ(replies.skipped, 0u);
    EXPECT_TRUE(replies.records.empty());
    auto events = log.with_message("unreadable details record");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "store_google::rpc_calls");
    EXPECT_EQ(*events[0].field("package"), "pkg.a");
}

TEST(ReadSuggestions, TrimsAndDropsExactRepeats) {
    const Json payload =
        Json::parse(R"([[[[" kids games "],["kids games"],["Kids games"],[""],[7],[],"x"]]])");
    auto got = read_suggestions({envelope("IJ4APc", payload)});
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (std::vector<std::string>{"kids games", "Kids games"}));
    auto other_shape = read_suggestions({envelope("IJ4APc", Json::parse(R"([[1]])"))});
    ASSERT_TRUE(other_shape);
    EXPECT_TRUE(other_shape->empty());
    auto refused = read_suggestions({envelope("IJ4APc", std::nullopt)});
    ASSERT_FALSE(refused);
    EXPECT_EQ(display_store_google_error(refused.error()),
              "Google Play parse error: Play refused RPC IJ4APc (code -1)");
    EXPECT_EQ(read_suggestions({}).error(),
              PlayStoreError::parse_error(PlayParseError::missing_block("suggest rpc")));
}

TEST(ReadReviewsPage, KeepsValidEntriesAndTheToken) {
    const Json payload = Json::parse(R"([[
        ["r1", ["  Ann "], 5, null, " Great ", [1700000000, 5], null, null, null, null, "2.1"],
        ["r2", null, 1, null, null, [1700000100]],
        ["r3", null, 0, null, "x", [1700000000]],
        ["r4", null, 6, null, "x", [1700000000]],
        ["r5", null, 4.0, null, "x", [1700000000]],
        ["r6", null, 4, null, "x", [1.7e9]],
        ["  ", null, 4, null, "x", [1700000000]],
        ["r7", null, 4, null, "x", []]
      ], null, [null, "next-token "]])");
    auto page = read_reviews_page({envelope("UsvDTd", payload)});
    ASSERT_TRUE(page) << display_store_google_error(page.error());
    ASSERT_EQ(page->reviews.size(), 2u);
    const PlayReview& first = page->reviews[0];
    EXPECT_EQ(first.id, "r1");
    EXPECT_EQ(first.author, "Ann");
    EXPECT_EQ(first.text, "Great");
    EXPECT_EQ(first.version, "2.1");
    EXPECT_EQ(first.rating, 5);
    EXPECT_EQ(first.time, UtcTime{std::chrono::seconds{1'700'000'000}});
    EXPECT_EQ(page->reviews[1].text, "");
    EXPECT_EQ(page->reviews[1].author, std::nullopt);
    EXPECT_EQ(page->next_token, "next-token ");
}

TEST(ReadReviewsPage, EmptyAndMalformedPayloads) {
    auto token_only =
        read_reviews_page({envelope("UsvDTd", Json::parse(R"([null, [null, "abc"]])"))});
    ASSERT_TRUE(token_only);
    EXPECT_TRUE(token_only->reviews.empty());
    EXPECT_EQ(token_only->next_token, "abc");
    for (const Json& empty : {Json(nullptr), Json::array(), Json("x")}) {
        auto page = read_reviews_page({envelope("UsvDTd", empty)});
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->reviews.empty());
        EXPECT_FALSE(page->next_token);
    }
    auto bad = read_reviews_page({envelope("UsvDTd", Json::parse(R"([{"a":1}])"))});
    ASSERT_FALSE(bad);
    EXPECT_EQ(display_store_google_error(bad.error()),
              "Google Play parse error: missing required field review list in reviews data");
}

}  // namespace
}  // namespace vorlaquin::store_google
