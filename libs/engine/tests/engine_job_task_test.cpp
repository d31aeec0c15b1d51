#include <gtest/gtest.h>

#include <cmath>

#include "vorlaquin/engine/job_task.hpp"
#include "vorlaquin/testkit/nested_json.hpp"

namespace vorlaquin::engine {
namespace {

using tasks::AddAll;
using tasks::AnalyticsSync;
using tasks::Assistant;
using tasks::Audit;
using tasks::Brainstorm;
using tasks::Check;
using tasks::Creative;
using tasks::Import;
using tasks::Localize;
using tasks::NameUpload;
using tasks::OptimizerCopy;
using tasks::Popularity;
using tasks::PublicReviews;
using tasks::Publish;
using tasks::RefreshListing;
using tasks::ReviewDraft;
using tasks::ReviewSync;
using tasks::RivalReviews;
using tasks::ScreenshotHeadings;
using tasks::ScreenshotTranslate;
using tasks::ScreenshotUpload;
using tasks::SearchTerms;
using tasks::SetupProject;
using tasks::Suggest;

std::vector<JobTask> one_of_each() {
    PricingPlan plan;
    plan.selected = {"pro"};
    plan.method = PricingMethod::big_mac;
    plan.floor = {0.25};
    plan.ceiling = {1.5};
    plan.base_cents = {{"pro", 499}};
    plan.base_country = "us";
    plan.overrides = {{"pro", {{"de", 399}}}};
    plan.start_date = "2026-03-01";
    plan.iap_now = true;
    AuditRunOptions options;
    options.countries = std::vector<std::string>{"us", "de"};
    options.recheck = true;
    options.note = "note";
    options.ai = AiProviderId::ollama;
    options.use_ai = false;
    std::vector<JobTask> all = {
        {SetupProject{12, true, AiProviderId::codex}},
        {RefreshListing{1}},
        {Brainstorm{2}},
        {AddAll{Store::google}},
        {Suggest{3, 20, "fitness"}},
        {Localize{4, tasks::Ids{1, 2}, tasks::Texts{}, true}},
        {Check{5, std::nullopt, true}},
        {Popularity{6, tasks::Texts{"us"}}},
        {SearchTerms{7, 30}},
        {tasks::OptimizerStart{8, "en-US", "short", AiProviderId::gemini}},
        {tasks::OptimizerMore{9, 3, std::nullopt}},
        {tasks::OptimizerLocalize{10, tasks::Texts{"de-DE"}, "formal", true, LocalizeScope::all,
                                  true}},
        {tasks::OptimizerReview{11, {ReviewPart::names, ReviewPart::copy}}},
        {OptimizerCopy{12, std::vector<CopyField>{CopyField::promotional_text}, std::nullopt,
                       AiProviderId::grok}},
        {Publish{13, "2.0", tasks::Texts{"en-US"}, tasks::Texts{"title"}}},
        {Creative{14, 5u, true, "bright", AiProviderId::cursor}},
        {ScreenshotHeadings{15, "slide-1", true, std::nullopt, std::nullopt}},
        {ScreenshotTranslate{16, tasks::Texts{"fr-FR"}, AiProviderId::antigravity}},
        {ScreenshotUpload{17, true, "abc", std::nullopt}},
        {Audit{18, options}},
        {NameUpload{19, "en-US", "Notes Pro"}},
        {tasks::PricingPublish{20, tasks::Texts{"pro"}, plan, {{"pro", {{"us", 499}}}}}},
        {tasks::ProductPagesPublish{21, tasks::Texts{"p1", "p2"}, true, "fingerprint"}},
        {Assistant{22, "what next?", AssistantScope::optimizer, AiProviderId::anthropic_api}},
        {ReviewSync{23}},
        {RivalReviews{24, "us"}},
        {PublicReviews{Store::apple, "gb", tasks::Texts{"1", "2"}, 25}},
        {AnalyticsSync{26}},
        {ReviewDraft{27, "r-1", "kind", AiProviderId::openrouter}},
        {Import{"/tmp/k.csv", ImportFormat::csv, 28, Store::google}},
    };
    return all;
}

TEST(JobTaskTest, EveryTaskRoundTripsThroughItsStoredText) {
    const auto all = one_of_each();
    ASSERT_EQ(all.size(), kJobTaskCount);
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i].index(), i);
        const std::string text = encode_job_task(all[i]);
        SCOPED_TRACE(text);
        auto back = decode_job_task_text(text);
        ASSERT_TRUE(back.has_value()) << back.error();
        EXPECT_EQ(*back, all[i]);
    }
}

TEST(JobTaskTest, StoredTextListsMembersInByteOrder) {
    EXPECT_EQ(encode_job_task({SetupProject{12, true, std::nullopt}}),
              R"({"ai":null,"brainstorm":true,"project_id":12,"task":"setup_project"})");
    EXPECT_EQ(encode_job_task({Audit{1, {}}}),
              R"({"options":{"ai":null,"countries":null,"moreKeywords":false,"note":null,)"
              R"("recheck":false,"refetch":false,"useAi":true},"project_id":1,"task":"audit"})");
}

struct ReadCase {
    std::string payload;
    std::string error;  // empty: reads
};

TEST(JobTaskTest, ReaderRulesAndMessages) {
    std::string all_tags;
    for (auto tag : job_task_tags())
        all_tags += (all_tags.empty() ? "`" : ", `") + std::string(tag) + "`";
    const std::vector<ReadCase> cases = {
        {R"({"task":"check","project_id":3,"markets":null})", "missing field `force`"},
        {R"({"task":"check","project_id":3,"markets":null,"force":false})", ""},
        {R"({"task":"check","project_id":3,"force":false,"foo":1})", ""},
        {R"({"task":"nope"})", "unknown variant `nope`, expected one of " + all_tags},
        {R"({"project_id":3})", "missing field `task`"},
        {R"({"task":7})", "invalid type: integer `7`, expected variant identifier"},
        {"5", "invalid type: integer `5`, expected internally tagged enum JobTask"},
        {"null", "invalid type: null, expected internally tagged enum JobTask"},
        {R"({"task":"review_sync","project_id":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"task":"review_sync","project_id":1.0})",
         "invalid type: floating point `1.0`, expected i64"},
        {R"({"task":"search_terms","project_id":1,"days":-1})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"task":"search_terms","project_id":1,"days":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
        {R"({"task":"check","project_id":3,"force":null})",
         "invalid type: null, expected a boolean"},
        {R"({"task":"add_all","store":"amazon"})",
         "unknown variant `amazon`, expected `apple` or `google`"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.payload);
        auto got = decode_job_task_text(c.payload);
        if (c.error.empty()) {
            EXPECT_TRUE(got.has_value()) << got.error();
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), c.error);
        }
    }
}

// A stored payload nested past the depth limit fails its job with a clear text, never a crash;
// one within it reads (an unknown member is skipped, whatever it holds).
TEST(JobTaskTest, PayloadsNestedPastTheLimitAreRefused) {
    for (const bool objects : {false, true}) {
        for (const std::size_t depth : {255u, 256u, 257u, 100000u}) {
            SCOPED_TRACE(std::to_string(depth) + (objects ? " objects" : " arrays"));
            const std::string payload = R"({"task":"review_sync","project_id":1,"extra":)" +
                                        testkit::nested_json(depth - 1, objects) + "}";
            const auto got = decode_job_task_text(payload);
            if (depth <= 256) {
                EXPECT_TRUE(got.has_value()) << got.error();
            } else {
                ASSERT_FALSE(got.has_value());
                EXPECT_EQ(got.error(), "JSON nesting is deeper than 256 levels");
            }
        }
    }
    const auto bare = decode_job_task_text(testkit::nested_json(255, true));
    ASSERT_FALSE(bare.has_value());
    EXPECT_EQ(bare.error(), "missing field `task`");
}

TEST(JobTaskTest, AbsentDefaultedFieldsTakeTheirDefaults) {
    auto loc = decode_job_task_text(R"({"task":"optimizer_localize","project_id":4})");
    ASSERT_TRUE(loc);
    EXPECT_EQ(std::get<tasks::OptimizerLocalize>(loc->value), (tasks::OptimizerLocalize{4}));
    auto audit = decode_job_task_text(R"({"task":"audit","project_id":4})");
    ASSERT_TRUE(audit);
    EXPECT_TRUE(std::get<Audit>(audit->value).options.use_ai);
    auto pricing = decode_job_task_text(R"({"task":"pricing_publish","project_id":4})");
    ASSERT_TRUE(pricing);
    const auto& p = std::get<tasks::PricingPublish>(pricing->value);
    EXPECT_TRUE(p.expected.empty());
    EXPECT_FALSE(p.plan);
    EXPECT_FALSE(p.product_ids);
    auto check =
        decode_job_task_text(R"({"task":"check","project_id":1,"markets":[],"force":true})");
    ASSERT_TRUE(check);
    EXPECT_EQ(std::get<Check>(check->value).markets, std::optional<tasks::Texts>(tasks::Texts{}));
}

TEST(JobTaskTest, PlanSharesTravelAsPercentToOneDecimal) {
    struct Case {
        double fraction;
        std::string wire;
    };
    for (const Case& c : std::vector<Case>{
             {0.12345, "12.3"}, {0.7, "70.0"}, {-0.0004, "0.0"}, {std::nan(""), "null"}}) {
        EXPECT_EQ(wire::to_text(write(PlanShare{c.fraction})), c.wire) << c.fraction;
    }
    auto plan = wire::decode<PricingPlan>(*wire::parse_value(R"({"floorPct":12.3})"));
    ASSERT_TRUE(plan);
    EXPECT_DOUBLE_EQ(plan->floor.fraction, 0.123);
    EXPECT_DOUBLE_EQ(plan->ceiling.fraction, 1.0);
    EXPECT_EQ(wire::decode<PricingPlan>(*wire::parse_value(R"({"iapNow":"yes"})")).error().message,
              "invalid type: string \"yes\", expected a boolean");
}

TEST(JobTaskTest, ProjectOfEachTask) {
    for (const JobTask& t : one_of_each()) {
        const auto tag = job_task_tag(t);
        if (tag == "add_all" || tag == "public_reviews") {
            EXPECT_FALSE(job_task_project(t)) << tag;
        } else {
            EXPECT_TRUE(job_task_project(t)) << tag;
        }
    }
}

}  // namespace
}  // namespace vorlaquin::engine
