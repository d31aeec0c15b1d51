#include "vorlaquin/ai/openrouter.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vorlaquin/ai/http_transport.hpp"
#include "vorlaquin/ai/provider_factory.hpp"
#include "vorlaquin/testkit/fake_http_server.hpp"

namespace vorlaquin::ai {
namespace {

using testkit::FakeHttpServer;
using openrouter_json = nlohmann::json;

constexpr const char* kOpenRouterTestKey = "sk-or-v1-0123456789abcdef0123456789abcdef";

const char* kOpenRouterCatalogue = R"cat({"data":[
  {"id":"vendor/priced","name":"Priced","pricing":{"prompt":"0.0000002","completion":"0.0000008"},
   "supported_parameters":["reasoning_effort"]},
  {"id":"vendor/unpriced","name":"Unpriced","pricing":{"prompt":"-1","completion":"0"}},
  {"id":"vendor/zebra:free","name":"Zebra (free)"},
  {"id":"  openrouter/free  ","name":"Router"},
  {"id":"vendor/alpha","name":"alpha","pricing":{"prompt":"0","completion":0}},
  {"id":"   "},
  {"id":"vendor/image","architecture":{"output_modalities":["image"]}},
  {"id":"vendor/noendpoint","endpoints":[]},
  {"id":"vendor/structured","pricing":{"prompt":"0.000001","completion":"0.000001"},
   "endpoints":["/x","/api/v1/chat/completions"],
   "supported_parameters":["structured_outputs","reasoning"]}
]})cat";

std::shared_ptr<OpenRouterProvider> openrouter_at(const FakeHttpServer& server,
                                                  std::optional<std::string> key =
                                                      std::string(kOpenRouterTestKey)) {
    return std::make_shared<OpenRouterProvider>(OpenRouterConfig{server.base_url() + "/", key},
                                                std::nullopt, std::string("high"),
                                                make_provider_http_client());
}

AiRequest openrouter_request(std::optional<std::string> model = std::nullopt) {
    AiRequest request;
    request.system = "sys";
    request.prompt = "say 5";
    request.model = std::move(model);
    request.timeout = std::chrono::seconds{5};
    request.schema = std::make_shared<const nlohmann::json>(
        openrouter_json{{"type", "object"}, {"required", {"answer"}}});
    return request;
}

std::string openrouter_reply(std::string_view content) {
    return openrouter_json{{"model", "vendor/priced"},
                           {"choices", {{{"message", {{"content", content}}}}}},
                           {"usage", {{"prompt_tokens", 12}, {"completion_tokens", 3}}}}
        .dump();
}

TEST(OpenRouterCatalogue, ListsInCatalogueOrderWithPriceLabels) {
    FakeHttpServer server;
    server.enqueue("GET", "/models", testkit::fake_json(kOpenRouterCatalogue));
    auto models = openrouter_at(server)->list_models({});
    ASSERT_TRUE(models) << models.error().detail;
    std::vector<std::string> ids;
    for (const auto& m : *models) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"openrouter/free", "vendor/alpha", "vendor/zebra:free",
                                             "vendor/priced", "vendor/structured",
                                             "vendor/unpriced"}));
    EXPECT_EQ((*models)[2].label, "Zebra \u00b7 Free");
    EXPECT_EQ((*models)[3].label, "Priced \u00b7 $0.20 / $0.80 per 1M tokens");
    EXPECT_EQ((*models)[3].efforts, (std::vector<std::string>{"low", "medium", "high"}));
    EXPECT_EQ((*models)[5].label, "Unpriced \u00b7 Variable price");
    EXPECT_TRUE((*models)[5].efforts.empty());
    const auto sent = server.requests_to("/models");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].header("Authorization"));
    EXPECT_EQ(sent[0].header("X-Title"), "Vorlaquin");
}

TEST(OpenRouterCatalogue, CachesForAnHourAndFallsBackToTheOldList) {
    FakeHttpServer server;
    server.enqueue("GET", "/models", testkit::fake_json(kOpenRouterCatalogue));
    server.set_default("GET", "/models", testkit::fake_text(500, "down"));
    auto provider = openrouter_at(server);
    ASSERT_TRUE(provider->list_models({}));
    ASSERT_TRUE(provider->list_models({}));
    EXPECT_EQ(server.requests_to("/models").size(), 1u);
    // A forced fetch asks again; its failure still gives the cached list.
    auto forced = provider->fetch_models(std::chrono::seconds{5}, {}, true);
    EXPECT_EQ(server.requests_to("/models").size(), 2u);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->size(), 6u);
}

TEST(OpenRouterCatalogue, AFailureWithNothingCachedIsTheErrorAndAnEmptyListIsNotKept) {
    FakeHttpServer server;
    server.enqueue("GET", "/models", testkit::fake_json(R"({"data":[]})"));
    server.enqueue("GET", "/models", testkit::fake_text(500, "down"));
    auto provider = openrouter_at(server);
    auto empty = provider->list_models({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto failed = provider->list_models({});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, AiErrorKind::provider_error);
}

TEST(OpenRouterCatalogue, ParsesPricesPerMillionAndFlags) {
    auto tiny = parse_openrouter_model(
        openrouter_json::parse(R"({"id":"a/b","pricing":{"prompt":"0.00000000002","completion":1e-11}})"));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(openrouter_model_entry(*tiny).label, "a/b \u00b7 $0.0000 / $0.0000 per 1M tokens");
    auto twice = parse_openrouter_model(
        openrouter_json::parse(R"cat({"id":"a/c:free","name":"X (free) (free)"})cat"));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->name, "X");
    EXPECT_TRUE(twice->free);
}

TEST(OpenRouterProvider, AsksForStructuredOutputWhenTheModelTakesIt) {
    FakeHttpServer server;
    server.set_default("GET", "/models", testkit::fake_json(kOpenRouterCatalogue));
    server.enqueue("POST", "/chat/completions", testkit::fake_json(openrouter_reply(R"({"answer":"5"})")));
    AiRequest request = openrouter_request("vendor/structured");
    request.images = {AiImage{"image/png", "abc"}};
    auto answer = openrouter_at(server)->run(request, {});
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(answer->text, R"({"answer":"5"})");
    ASSERT_TRUE(answer->json);
    EXPECT_EQ(answer->input_tokens, 12u);
    EXPECT_EQ(answer->output_tokens, 3u);
    EXPECT_EQ(answer->model, "vendor/priced");
    const auto sent = server.requests_to("/chat/completions");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), std::string("Bearer ") + kOpenRouterTestKey);
    const auto body = openrouter_json::parse(sent[0].body);
    EXPECT_EQ(body["messages"][0]["content"], "sys");
    EXPECT_EQ(body["messages"][1]["content"][0]["image_url"]["url"], "data:image/png;base64,YWJj");
    EXPECT_EQ(body["messages"][1]["content"][1]["text"], "say 5");
    EXPECT_EQ(body["response_format"]["type"], "json_schema");
    EXPECT_EQ(body["provider"]["require_parameters"], true);
    EXPECT_EQ(body["reasoning"]["effort"], "high");
    EXPECT_EQ(body["max_tokens"], 16000);
}

TEST(OpenRouterProvider, AnUnknownModelRefetchesOnceThenAsksInTheSystemText) {
    FakeHttpServer server;
    server.set_default("GET", "/models", testkit::fake_json(kOpenRouterCatalogue));
    server.enqueue("POST", "/chat/completions", testkit::fake_json(openrouter_reply("{}")));
    auto answer = openrouter_at(server)->run(openrouter_request("other/model"), {});
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(server.requests_to("/models").size(), 2u);
    const auto body =
        openrouter_json::parse(server.requests_to("/chat/completions").at(0).body);
    EXPECT_EQ(body["model"], "other/model");
    EXPECT_FALSE(body.contains("response_format"));
    EXPECT_FALSE(body.contains("reasoning"));
    EXPECT_TRUE(body["messages"][0]["content"].get<std::string>().starts_with(
        "sys\n\nReply with one JSON object only, matching this JSON Schema:\n{"));
}

TEST(OpenRouterProvider, FailuresInsideSuccessfulAnswersAreClassified) {
    struct Case {
        std::string body;
        AiErrorKind kind;
        std::string detail_start;
    };
    const std::vector<Case> cases = {
        {R"({"error":{"code":429,"message":"Rate limit exceeded"}})", AiErrorKind::out_of_usage,
         "HTTP 429: Rate limit exceeded (retry after 60 seconds)"},
        {R"({"choices":[]})", AiErrorKind::empty_answer, "the reply had no choices"},
        {R"({"choices":[{"finish_reason":"length","message":{"content":"{}"}}]})",
         AiErrorKind::invalid_output, "the answer was cut off (max_tokens)"},
        {R"({"choices":[{"message":{"refusal":"no","content":""}}]})", AiErrorKind::provider_error,
         "the model declined this request"},
        {std::string(R"({"error":{"code":401,"message":"bad key )") + kOpenRouterTestKey + "\"}}",
         AiErrorKind::not_signed_in, "HTTP 401: bad key [redacted]"},
        {"not json", AiErrorKind::invalid_output, "bad envelope: "},
    };
    FakeHttpServer server;
    server.set_default("GET", "/models", testkit::fake_json(kOpenRouterCatalogue));
    auto provider = openrouter_at(server);
    for (const auto& c : cases) {
        server.enqueue("POST", "/chat/completions", testkit::fake_json(c.body));
        auto answer = provider->run(openrouter_request(), {});
        ASSERT_FALSE(answer) << c.body;
        EXPECT_EQ(answer.error().kind, c.kind) << c.body;
        EXPECT_TRUE(answer.error().detail.starts_with(c.detail_start)) << answer.error().detail;
        EXPECT_EQ(answer.error().provider, AiProviderId::openrouter);
    }
}

TEST(OpenRouterProvider, NoKeyMeansNothingIsSent) {
    FakeHttpServer server;
    auto provider = openrouter_at(server, std::string("  "));
    auto answer = provider->run(openrouter_request(), {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, AiErrorKind::not_installed);
    EXPECT_EQ(answer.error().detail, "no API key configured");
    auto account = provider->account_status({});
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->signed_in);
    EXPECT_EQ(account->detail, "Add an OpenRouter API key in Settings.");
    EXPECT_EQ(server.request_count(), 0u);
}

TEST(OpenRouterProvider, KeyCheckReadsTheLimitOrRefusal) {
    FakeHttpServer server;
    server.enqueue("GET", "/key",
                   testkit::fake_json(R"({"data":{"label":"work","limit_remaining":12.5}})"));
    server.enqueue("GET", "/key", testkit::fake_json(R"({"error":{"message":"nope"}})", 401));
    auto provider = openrouter_at(server);
    auto ok = provider->account_status({});
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->signed_in);
    EXPECT_EQ(ok->label, "work");
    EXPECT_EQ(ok->detail, "$12.50 left on this key's limit");
    auto refused = provider->account_status({});
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->signed_in);
    EXPECT_EQ(refused->detail, "OpenRouter did not accept this API key.");
}

TEST(OpenRouterProvider, TheKeyGoesOnlyToTheOfficialHostOrALocalServer) {
    FakeHttpServer server;
    server.enqueue("GET", "/key", testkit::fake_json(R"({"data":{}})"));
    AiProviderSetup local;
    local.id = AiProviderId::openrouter;
    local.api_key = kOpenRouterTestKey;
    local.base_url = server.base_url();
    ASSERT_TRUE(make_provider(local)->account_status({}));
    EXPECT_EQ(server.requests_to("/key").size(), 1u);
}

}  // namespace
}  // namespace vorlaquin::ai
