#include <gtest/gtest.h>

#include "../../store-google/tests/play_fixture.hpp"
#include "fake_store_fixture.hpp"
#include "vorlaquin/engine/checks/autocomplete.hpp"
#include "vorlaquin/engine/checks/estimates.hpp"
#include "vorlaquin/engine/local_time.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine {
namespace {

using ChecksHintTerms = std::vector<std::string>;

std::string checks_autocomplete_term(const testkit::RecordedRequest& request) {
    const std::string query = request.query();
    const auto at = query.find("term=");
    if (at == std::string::npos) return "<none>";
    return query.substr(at + 5, query.find('&', at) - at - 5);
}

class ChecksAutocomplete : public testing::FakeStoreFixture {
  protected:
    void adjust_tables(rules::ScoringTables& tables) override {
        rules::AutocompleteTables autocomplete;
        autocomplete.max_age_days = 14;
        autocomplete.max_requests_per_market = 3;
        autocomplete.apple = rules::AutocompleteCurve{0.6, 4, 0.5, 5, 15};
        tables.autocomplete = autocomplete;
    }
    void enqueue_hints(const ChecksHintTerms& hints) {
        server.enqueue("GET", testing::kFakeAppleHintsPath,
                       testkit::fake_text(200, testing::fake_apple_hints_answer(hints)));
    }
    ApiResult<AutocompleteSignals> collect(const ChecksHintTerms& phrases, bool cached = false) {
        const JobContext ctx = job();
        return collect_autocomplete_signals(*engine, ctx, Store::apple, "us", phrases, cached);
    }
    ChecksHintTerms asked() const {
        ChecksHintTerms out;
        for (const auto& r : server.requests_to(testing::kFakeAppleHintsPath)) {
            out.push_back(checks_autocomplete_term(r));
        }
        return out;
    }
};

TEST(ChecksAutocompleteRules, CandidatesAndDecisions) {
    EXPECT_EQ(autocomplete_candidates("cat"), (ChecksHintTerms{"cat", "c", "ca"}));
    EXPECT_EQ(autocomplete_candidates("ab cd"), (ChecksHintTerms{"ab cd", "a", "ab", "ab c"}));
    EXPECT_EQ(autocomplete_candidates("a"), (ChecksHintTerms{"a"}));
    const ChecksHintTerms candidates{"cat", "c", "ca"};
    // Only longer suggestions: extended once every shorter list is known.
    const std::vector<ChecksHintTerms> extended{{"cat food", "cats"}, {"car"}, {"cab"}};
    const auto outcome = evaluate_hint_lists("cat", "cat", candidates, extended);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, storage::AutocompleteSignalKind::extended);
    EXPECT_FALSE(
        evaluate_hint_lists("cat", "cat", candidates, std::span(extended).first(2)).has_value());
    // Nothing starting with the phrase: decided on the key's own list.
    const std::vector<ChecksHintTerms> none{{"dog"}};
    EXPECT_EQ(evaluate_hint_lists("cat", "cat", candidates, none)->kind,
              storage::AutocompleteSignalKind::unsuggested);
}

TEST_F(ChecksAutocomplete, ShortestPrefixThatSuggestsThePhraseCounts) {
    enqueue_hints({"cat food", "cat"});
    enqueue_hints({"car", "cab"});
    enqueue_hints({"cabin", "cat", "cart"});
    const auto result = collect({"cat"});
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(asked(), (ChecksHintTerms{"cat", "c", "ca"}));
    ASSERT_EQ(result->signals.count("cat"), 1u);
    const storage::AutocompleteSignal& signal = result->signals.at("cat");
    EXPECT_EQ(signal.kind, storage::AutocompleteSignalKind::suggested);
    EXPECT_EQ(signal.prefix_chars, 2u);
    EXPECT_EQ(signal.position, 2u);
    const auto stored = db([&](storage::Connection& conn) {
        return storage::read_autocomplete_signal(conn, Store::apple, "us", "cat");
    });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->prefix_chars, 2u);
    EXPECT_EQ(stored->day, local_today(*engine));
}

TEST_F(ChecksAutocomplete, FreshSignalAsksNothing) {
    const storage::AutocompleteSignal kept{local_today(*engine) - std::chrono::days(3),
                                           storage::AutocompleteSignalKind::extended, std::nullopt,
                                           std::nullopt};
    db([&](storage::Connection& conn) {
        return storage::save_autocomplete_signal(conn, Store::apple, "us", "cat", kept.day, kept);
    });
    const auto result = collect({"cat", "cat"});
    ASSERT_TRUE(result);
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(result->signals.at("cat").kind, storage::AutocompleteSignalKind::extended);
    EXPECT_EQ(autocomplete_input(*result, "cat").kind, storage::AutocompleteKind::extended);
    EXPECT_EQ(autocomplete_input(*result, "dog").kind, storage::AutocompleteKind::missing);
}

TEST_F(ChecksAutocomplete, RequestLimitStopsFetchingAndIsReported) {
    testkit::LogCapture logs;
    enqueue_hints({"dog"});
    enqueue_hints({"duck"});
    enqueue_hints({"dove"});
    const auto result = collect({"dog", "eel"});
    ASSERT_TRUE(result);
    EXPECT_EQ(asked(), (ChecksHintTerms{"dog", "d", "do"}));
    EXPECT_EQ(result->signals.at("dog").prefix_chars, 3u) << "listed only when typed in full";
    EXPECT_EQ(result->signals.count("eel"), 0u) << "no request left for it";
    const auto summary = logs.with_message("autocomplete signals");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(*summary[0].field("requests"), "3");
    EXPECT_EQ(*summary[0].field("signals"), "1");
}

TEST_F(ChecksAutocomplete, CachedOnlyMakesNoRequestAndGoogleWithoutCurveReadsNothing) {
    const auto cached = collect({"cat"}, true);
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->signals.empty());
    EXPECT_TRUE(asked().empty());
    const JobContext ctx = job();
    const ChecksHintTerms phrases{"cat"};
    const auto google =
        collect_autocomplete_signals(*engine, ctx, Store::google, "us", phrases, false);
    ASSERT_TRUE(google);
    EXPECT_FALSE(google->curve.has_value());
    EXPECT_EQ(server.request_count(), 0u);
}

}  // namespace
}  // namespace vorlaquin::engine

namespace vorlaquin::engine {
namespace {

constexpr std::string_view kChecksSuggestPath = "/_/PlayStoreUi/data/batchexecute";

class ChecksPlayAutocomplete : public testing::FakeStoreFixture {
  protected:
    void adjust_tables(rules::ScoringTables& tables) override {
        rules::AutocompleteTables autocomplete;
        autocomplete.max_age_days = 14;
        autocomplete.max_requests_per_market = 10;
        autocomplete.google = rules::AutocompleteCurve{0.6, 4, 0.5, 5, 15};
        tables.autocomplete = autocomplete;
    }
    void enqueue_suggestions(const std::optional<Json>& payload) {
        server.enqueue(
            "POST", kChecksSuggestPath,
            testkit::fake_text(200, store_google::testing::rpc_answer(
                                        {store_google::testing::wrb("IJ4APc", payload)})));
    }
};

TEST_F(ChecksPlayAutocomplete, SuggestionsComeFromTheBatchCallAndARefusalSlowsThePacer) {
    testkit::LogCapture logs;
    enqueue_suggestions(Json::parse(R"([[[["notes"],["notes app"]]]])"));
    enqueue_suggestions(std::nullopt);  // the store refuses the call for 'n'
    const auto before = engine->store_clients.play_store->pacer().interval();
    const JobContext ctx = job();
    const std::vector<std::string> phrases{"Notes"};
    const auto result =
        collect_autocomplete_signals(*engine, ctx, Store::google, "us", phrases, false);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_TRUE(result->signals.empty()) << "undecided without the list of 'n', nothing stored";
    const auto sent = server.requests_to(kChecksSuggestPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].body.find("notes"), std::string::npos);
    const auto failed = logs.with_message("autocomplete request failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(*failed[0].field("prefix"), "n");
    EXPECT_GT(engine->store_clients.play_store->pacer().interval(), before);
    const auto list = db([&](storage::Connection& conn) {
        return storage::read_autocomplete_list(conn, Store::google, "us", "notes");
    });
    ASSERT_TRUE(list.has_value()) << "the key's list is stored before it is used";
    EXPECT_EQ(list->hints, R"(["notes","notes app"])");
}

}  // namespace
}  // namespace vorlaquin::engine
