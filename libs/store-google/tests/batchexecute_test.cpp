#include "vorlaquin/store-google/batchexecute.hpp"

#include <gtest/gtest.h>

#include "play_fixture.hpp"
#include "vorlaquin/store-google/rpc_calls.hpp"

namespace vorlaquin::store_google {
namespace {

using namespace testing;

TEST(BatchexecuteBody, SuggestionCallForAbcMatchesTheStoreForm) {
    EXPECT_EQ(batchexecute_body({suggest_call(" abc ")}),
              "f.req=%5B%5B%5B%22IJ4APc%22%2C%22%5B%5Bnull%2C%5B%5C%22abc%5C%22%5D%2C%5B10%5D%2C%"
              "5B2%5D%2C4%5D%5D%22%2Cnull%2C%22generic%22%5D%5D%5D");
    EXPECT_EQ(batchexecute_body({}), "f.req=%5B%5B%5D%5D");
}

TEST(BatchexecuteBody, PayloadTextIsEscapedOnceMoreInsideTheRequest) {
    const std::string body = batchexecute_body({search_call("say \"hi\" caf\u00E9")});
    EXPECT_NE(body.find("%5C%22say+%5C%5C%5C%22hi%5C%5C%5C%22+caf%C3%A9%5C%22"), std::string::npos)
        << body;
}

TEST(BatchexecuteRpcids, CollapsesConsecutiveRepeats) {
    std::vector<RpcCall> details;
    for (int i = 1; i <= 10; ++i) details.push_back(details_call("a.b", i));
    EXPECT_EQ(batchexecute_rpcids(details), "Ws7gDc");
    EXPECT_EQ(batchexecute_rpcids({search_call("x"), details_call("a.b", 1), search_call("y")}),
              "lGYRle,Ws7gDc,lGYRle");
    EXPECT_EQ(batchexecute_rpcids({}), "");
}

struct PlayBatchexecuteTest : PlayFixture {};

TEST_F(PlayBatchexecuteTest, PostsTheFormToTheBatchEndpoint) {
    server.enqueue("POST", "/_/PlayStoreUi/data/batchexecute", testkit::fake_text(200, ")]}'\n[]"));
    PlayStoreConfig c = config();
    c.base_url = server.base_url() + "//";
    auto client = default_store_google_client(http, c);
    auto text = play_batchexecute(client, {suggest_call("abc")}, "us", "en-GB");
    ASSERT_TRUE(text) << display_store_google_error(text.error());
    EXPECT_EQ(*text, ")]}'\n[]");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target,
              "/_/PlayStoreUi/data/batchexecute?rpcids=IJ4APc&hl=en-GB&gl=US&soc-app=121&"
              "soc-platform=1&soc-device=1");
    EXPECT_EQ(r.header("content-type"), "application/x-www-form-urlencoded;charset=UTF-8");
    EXPECT_EQ(r.body, batchexecute_body({suggest_call("abc")}));
}

TEST_F(PlayBatchexecuteTest, FailuresCarryTheKitError) {
    server.enqueue("POST", "/_/PlayStoreUi/data/batchexecute",
                   testkit::fake_text(200, "<html>unusual traffic</html>"));
    server.enqueue("POST", "/_/PlayStoreUi/data/batchexecute", testkit::fake_text(404, "none"));
    auto client = make_client();
    auto blocked = play_batchexecute(client, {}, "us", "en");
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().is_blocked());
    EXPECT_EQ(blocked.error().net.pause, netkit::Duration{300'000});
    auto missing = play_batchexecute(client, {}, "us", "en");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, PlayStoreError::Kind::Http) << "no 404 rule here";
    EXPECT_EQ(missing.error().net.status, 404);
}

TEST(ParseBatchexecute, ReadsEnvelopesInOnePieceAndInLineMode) {
    const Json records = Json::array(
        {Json::array({"wrb.fr", "lGYRle", "[1,2]", nullptr, nullptr, nullptr, "generic"}),
         Json::array({"di", 42}),
         Json::array({"wrb.fr", "Ws7gDc", nullptr, nullptr, nullptr, Json::array({3}), 2}),
         Json::array({"wrb.fr", "Ws7gDc", "not json", nullptr, nullptr}),
         Json::array({"wrb.fr", 7, "[]"})});
    for (const std::string& text :
         {"  )]}'\n" + records.dump(),
          ")]}'\r\n\r\n12\r\n" + records.dump() + "\r\n25\r\n[[\"e\",4]]\n"}) {
        auto envelopes = parse_batchexecute(text);
        ASSERT_TRUE(envelopes) << display_store_google_error(envelopes.error());
        ASSERT_EQ(envelopes->size(), 3u);
        const RpcEnvelope& search = (*envelopes)[0];
        EXPECT_EQ(search.rpc_id, "lGYRle");
        ASSERT_FALSE(search.payload_missing);
        EXPECT_EQ(*search.payload, Json::array({1, 2}));
        EXPECT_EQ(search.error_code, -1);
        EXPECT_EQ(search.tag, "generic");
        const RpcEnvelope& refused = (*envelopes)[1];
        EXPECT_TRUE(refused.payload_missing);
        EXPECT_EQ(refused.error_code, 3);
        EXPECT_EQ(refused.tag, "2");
        const RpcEnvelope& garbled = (*envelopes)[2];
        EXPECT_TRUE(garbled.payload_missing);
        EXPECT_EQ(garbled.error_code, -1);
        EXPECT_EQ(garbled.tag, std::nullopt);
    }
}

TEST(ParseBatchexecute, ErrorCodesMustBeIntegers) {
    const Json records =
        Json::array({Json::array({"wrb.fr", "a", nullptr, nullptr, nullptr, Json::array({2.0})}),
                     Json::array({"wrb.fr", "b", nullptr, nullptr, nullptr, Json::array({-9})}),
                     Json::array({"wrb.fr", "c", nullptr, nullptr, nullptr,
                                  Json::array({18446744073709551615ULL})})});
    auto envelopes = parse_batchexecute(")]}'" + records.dump());
    ASSERT_TRUE(envelopes);
    EXPECT_EQ((*envelopes)[0].error_code, -1);
    EXPECT_EQ((*envelopes)[1].error_code, -9);
    EXPECT_EQ((*envelopes)[2].error_code, -1);
}

TEST(ParseBatchexecute, UnreadableAnswers) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"<html>hello</html>", "missing anti-JSON prefix"},
        {"[]", "missing anti-JSON prefix"},
        {")]}'\n{\"a\":1}", "not an array"},
        {")]}'\n12", "not an array"},
        {")]}'", "no readable chunk"},
        {")]}'\n12\n[oops\n{}", "no readable chunk"},
        {")]}'\n" + std::string(200, '[') + std::string(200, ']'), "no readable chunk"},
    };
    for (const auto& c : cases) {
        auto envelopes = parse_batchexecute(c.text);
        ASSERT_FALSE(envelopes) << c.text;
        EXPECT_EQ(envelopes.error(),
                  PlayStoreError::parse_error(PlayParseError::rpc_unreadable(c.reason)));
    }
    auto none = parse_batchexecute(")]}'\n[[\"di\",1],[\"af.httprm\",2]]");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace vorlaquin::store_google
