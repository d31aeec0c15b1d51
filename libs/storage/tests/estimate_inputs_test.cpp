#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/estimate_inputs.hpp"
#include "vorlaquin/storage/serp_snapshot.hpp"

namespace vorlaquin::storage {
namespace {

AppSummary bare_app() {
    AppSummary a;
    a.store = Store::google;
    a.id = "com.example";
    a.name = "Example";
    a.rating_count = 12;
    return a;
}

TEST(AppSummaryJson, WritesAllElevenKeysInOrder) {
    auto a = bare_app();
    EXPECT_EQ(
        app_summaries_to_json({a}),
        "[{\"store\":\"google\",\"id\":\"com.example\",\"name\":\"Example\",\"subtitle\":null,"
        "\"developer\":null,\"icon_url\":null,\"store_url\":null,\"genre\":null,"
        "\"rating_count\":12,\"rating\":null,\"installs\":null}]");
    EXPECT_EQ(app_summaries_to_json({}), "[]");
    EXPECT_EQ(*parse_app_summaries(app_summaries_to_json({a})), std::vector<AppSummary>{a});

    a.subtitle = "Sub";
    a.developer = "Dev";
    a.genre = "Tools";
    a.rating = 4.7f;
    a.installs = 5000;
    auto text = app_summaries_to_json({a});
    EXPECT_NE(text.find("\"rating\":4.7,"), std::string::npos) << text;
    EXPECT_EQ(*parse_app_summaries(text), std::vector<AppSummary>{a});

    a.rating = std::numeric_limits<float>::quiet_NaN();
    auto back = *parse_app_summaries(app_summaries_to_json({a}));
    EXPECT_EQ(back[0].rating, std::nullopt);
}

TEST(AppSummaryJson, ReaderRules) {
    const std::string base = R"("store":"apple","id":"1","name":"N")";
    const std::pair<std::string, bool> cases[] = {
        {"{" + base + R"(,"rating_count":3})", true},                  // optionals missing
        {"{" + base + R"(,"rating_count":3,"extra":{"x":1}})", true},  // unknown key ignored
        {"{" + base + "}", false},                                     // rating_count missing
        {"{" + base + R"(,"rating_count":null})", false},
        {"{" + base + R"(,"rating_count":-1})", false},
        {"{" + base + R"(,"rating_count":1.5})", false},
        {R"({"store":"Apple","id":"1","name":"N","rating_count":3})", false},
        {R"({"store":"apple","id":"1","rating_count":3})", false},  // name missing
        {"{" + base + R"(,"rating_count":3,"installs":-4})", false},
        {"{" + base + R"(,"rating_count":3,"rating_count":4})", false},  // a key twice
        {"{" + base + R"(,"rating_count":3,"rating":4})", true},          // integer rating
        {"{" + base + R"(,"rating_count":3,"subtitle":5})", false},       // wrong type
        {R"(["apple","1","N",null,null,null,null,null,3,4.5,null])", true},  // list form
        {R"(["apple","1","N",null,null,null,null,null,3,4.5])", false},      // ten values
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(parse_app_summary(text).has_value(), ok) << text;
    auto no_installs = parse_app_summary("{" + base + R"(,"rating_count":3})");
    EXPECT_EQ(no_installs->installs, std::nullopt);
    EXPECT_FALSE(parse_app_summaries("{}"));
    EXPECT_EQ(parse_app_summary("{" + base + R"(,"rating_count":3,"rating":4})")->rating, 4.0F);
}

TEST(EstimateInputsJson, ExactTextAndRoundTrip) {
    EstimateInputs in{
        24, 10, 9, {AutocompleteKind::suggested, 3, 2}, {0.25, DensityOrigin::measured}};
    const std::string text =
        R"({"result_count":24,"top_considered":10,"with_details":9,"autocomplete":{"kind":"suggested","prefix_chars":3,"position":2},"density":{"value":0.25,"source":"measured"}})";
    EXPECT_EQ(estimate_inputs_to_json(in), text);
    EXPECT_EQ(*parse_estimate_inputs(text), in);

    in.autocomplete = {AutocompleteKind::off};
    in.density = {1.0, DensityOrigin::default_};
    EXPECT_EQ(
        estimate_inputs_to_json(in),
        R"({"result_count":24,"top_considered":10,"with_details":9,"autocomplete":{"kind":"off"},"density":{"value":1.0,"source":"default"}})");
    EXPECT_EQ(*parse_estimate_inputs(estimate_inputs_to_json(in)), in);
}

TEST(EstimateInputsJson, ReaderRules) {
    auto doc = [](std::string autocomplete,
                  std::string density = R"({"value":1,"source":"native"})",
                  std::string extra = "") {
        return R"({"result_count":1,"top_considered":1,"with_details":0,"autocomplete":)" +
               autocomplete + R"(,"density":)" + density + extra + "}";
    };
    auto suggested =
        parse_estimate_inputs(doc(R"({"position":2,"kind":"suggested","prefix_chars":3})"));
    ASSERT_TRUE(suggested);
    EXPECT_EQ(suggested->autocomplete, (AutocompleteInput{AutocompleteKind::suggested, 3, 2}));
    EXPECT_EQ(parse_estimate_inputs(doc(R"({"kind":"extended","position":9})"))->autocomplete,
              AutocompleteInput{AutocompleteKind::extended});
    EXPECT_TRUE(parse_estimate_inputs(
        doc(R"({"kind":"missing"})", R"({"value":1,"source":"carried"})", R"(,"note":"x")")));
    const std::string unreadable[] = {
        doc(R"({"kind":"suggested","prefix_chars":3})"),
        doc(R"({"kind":"sometimes"})"),
        doc(R"({"prefix_chars":3})"),
        doc(R"({"kind":"off"})", R"({"value":null,"source":"native"})"),
        doc(R"({"kind":"off"})", R"({"value":1,"source":"guessed"})"),
        doc(R"({"kind":"off"})", R"({"value":1,"source":"native"})", R"(,"result_count":2)"),
        R"({"top_considered":1,"with_details":0,"autocomplete":{"kind":"off"},"density":{"value":1,"source":"native"}})",
        doc(R"({"kind":"off"})", R"({"value":1,"source":"native"})", R"(,"x":{"a":1,"a":2})"),
    };
    for (const auto& text : unreadable) EXPECT_FALSE(parse_estimate_inputs(text)) << text;
}

TEST(EstimateText, ConfidenceAndFingerprint) {
    EXPECT_EQ(parse_confidence("high"), EstimateConfidence::high);
    EXPECT_EQ(parse_confidence("High"), std::nullopt);
    EXPECT_EQ(confidence_text(EstimateConfidence::medium), "medium");
    EXPECT_EQ(scoring_fp_text(255), "00000000000000ff");
    EXPECT_EQ(scoring_fp_text(UINT64_MAX), "ffffffffffffffff");
}

class SnapshotRows : public ::testing::Test {
  protected:
    StorageResult<SerpSnapshot> read(const std::string& top, const char* volume = "NULL",
                                     const char* lead = "") {
        return query_one(
            conn(),
            std::string("SELECT ") + lead +
                "7, 'apple', 'us', 'photo editor', '2024-03-05', '[\"1\",\"2\"]', ?1, " + volume +
                ", NULL, 1709596800000",
            [&](const Row& r) { return serp_snapshot_from_row(r, lead[0] ? 2 : 0); }, top);
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST_F(SnapshotRows, ReadsTheTenColumnsFromAnyOffset) {
    auto top = app_summaries_to_json({bare_app()});
    auto s = read(top);
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(s->id, 7);
    EXPECT_EQ(s->store, Store::apple);
    EXPECT_EQ(s->day, Day{std::chrono::year{2024} / 3 / 5});
    EXPECT_EQ(s->result_ids, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(s->top, std::vector<AppSummary>{bare_app()});
    EXPECT_EQ(s->volume, std::nullopt);
    EXPECT_EQ(s->difficulty, std::nullopt);
    EXPECT_EQ(datetime_to_ms(s->checked_at), 1709596800000);
    EXPECT_EQ(*read(top, "NULL", "11, 'de', "), *s);
    EXPECT_EQ(read(top, "42")->volume, 42);
}

TEST_F(SnapshotRows, UnreadableTopFailsTheRead) {
    for (const char* top : {"{}", R"([{"store":"apple","id":"1","rating_count":1}])"}) {
        auto s = read(top);
        ASSERT_FALSE(s) << top;
        const auto* d = s.error().get<StorageError::Database>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->failure, DbFailure::conversion);
        EXPECT_EQ(d->column, 6);
    }
    EXPECT_EQ(read("[]", "300").error().get<StorageError::Database>()->failure,
              DbFailure::integral_range);
}

}  // namespace
}  // namespace vorlaquin::storage
