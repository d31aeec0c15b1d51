// The final review's AI task: batches of locales per part with progress, findings outside the
// batch repaired then dropped, the part's filters, and failures that end a batch or the task.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/optimizer/review/review_task.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

// Answers each request with the next scripted answer and records the prompts it was sent.
class ReviewScriptProvider final : public AiProvider {
  public:
    AiProviderId id() const override { return AiProviderId::claude_code; }
    bool capability_flag() const override { return true; }
    bool sees_images() const override { return false; }
    std::vector<ai::AiInstallation> find_installation() const override { return {}; }
    Result<ai::CliAccountStatus, AiError> account_status(std::stop_token) const override {
        return ai::CliAccountStatus{true, false, std::nullopt};
    }
    Result<std::vector<ai::ModelEntry>, AiError> list_models(std::stop_token) const override {
        return std::vector<ai::ModelEntry>{};
    }
    std::vector<std::string> efforts(const std::optional<std::string>&) const override {
        return {};
    }
    Result<ai::AiAnswer, AiError> run(const ai::AiRequest& request,
                                      std::stop_token) const override {
        std::lock_guard lock(mutex_);
        prompts.push_back(request.prompt);
        auto next = answer_with(nlohmann::json::array());
        if (!script.empty()) {
            next = std::move(script.front());
            script.pop_front();
        }
        if (!next) return unexpected(std::move(next).error());
        ai::AiAnswer answer;
        answer.text = next->dump();
        return answer;
    }
    static Result<nlohmann::json, AiError> answer_with(nlohmann::json findings) {
        return nlohmann::json{{"findings", std::move(findings)}};
    }
    static Result<nlohmann::json, AiError> failing(ai::AiErrorKind kind) {
        return unexpected(AiError{"scripted", false, kind, AiProviderId::claude_code});
    }

    mutable std::mutex mutex_;
    mutable std::deque<Result<nlohmann::json, AiError>> script;
    mutable std::vector<std::string> prompts;
};

nlohmann::json review_finding(std::string locale, std::string field, std::string kind,
                              std::string quote = "", std::string fix = "") {
    return {{"locale", std::move(locale)},
            {"field", std::move(field)},
            {"severity", "must"},
            {"kind", std::move(kind)},
            {"problem", "p"},
            {"quote", std::move(quote)},
            {"fix", std::move(fix)}};
}

class ReviewTaskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto pack = std::make_shared<ai::PromptPack>(ai::bundled_prompt_pack());
        (*pack)["review.names.prompt"] = "{languages}";
        (*pack)["review.risks.prompt"] = "{languages}";
        provider = std::make_shared<ReviewScriptProvider>();
        context.task = {std::make_shared<ai::AiClient>(provider), &pool, pack};
        context.app.store = Store::apple;
        context.doc = &doc;
    }
    static std::vector<FieldText> locale_texts(std::size_t count, ReviewPart part,
                                               ListingField field) {
        std::vector<FieldText> texts;
        for (std::size_t i = 0; i < count; ++i) {
            texts.push_back({"l" + std::to_string(i), "text", part, field});
        }
        return texts;
    }

    ai::AiPool pool{2};
    std::shared_ptr<ReviewScriptProvider> provider;
    OptimizerDoc doc;
    ReviewTaskContext context;
};

TEST_F(ReviewTaskTest, NamesGoInBatchesOfFortyWithProgress) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    const auto got = review_part_with_ai(
        context, locale_texts(41, ReviewPart::names, ListingField::title), ReviewPart::names,
        "2026-01-01T00:00:00Z",
        [&](std::uint32_t done, std::uint32_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(provider->prompts.size(), 2u);
    EXPECT_NE(provider->prompts[1].find("[l40]"), std::string::npos);
    EXPECT_EQ(calls, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 41}, {40, 41}}));
    EXPECT_EQ(got->run.locales, 41u);
    EXPECT_EQ(got->run.at, "2026-01-01T00:00:00Z");

    calls.clear();
    const auto none =
        review_part_with_ai(context, {}, ReviewPart::copy, "t",
                            [&](std::uint32_t d, std::uint32_t t) { calls.emplace_back(d, t); });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->run.locales, 0u);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(provider->prompts.size(), 2u);
}

TEST_F(ReviewTaskTest, AFailedBatchLeavesItsLocalesUnfinished) {
    provider->script.push_back(ReviewScriptProvider::failing(ai::AiErrorKind::timeout));
    provider->script.push_back(ReviewScriptProvider::answer_with(
        {review_finding("l3", "description", "vulgar", "bad word", "")}));
    const auto got =
        review_part_with_ai(context, locale_texts(4, ReviewPart::copy, ListingField::description),
                            ReviewPart::copy, "t", {});
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->run.unfinished, (std::vector<std::string>{"l0", "l1", "l2"}));
    ASSERT_TRUE(got->run.error);
    ASSERT_EQ(got->issues.size(), 1u);
    const auto& edit = std::get<IssueReplace>(got->issues[0].edit);
    EXPECT_EQ(edit.quoted, "bad word");
    EXPECT_EQ(edit.with, "");
    EXPECT_EQ(got->issues[0].source, ReviewSource::risks);

    provider->script.push_back(ReviewScriptProvider::answer_with(nlohmann::json::array()));
    provider->script.push_back(ReviewScriptProvider::failing(ai::AiErrorKind::not_signed_in));
    const auto ended =
        review_part_with_ai(context, locale_texts(4, ReviewPart::copy, ListingField::description),
                            ReviewPart::copy, "t", {});
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().code, "ai_error");
}

TEST_F(ReviewTaskTest, FindingsOutsideTheBatchAreRepairedThenDropped) {
    const nlohmann::json outside = review_finding("L0", "title", "phrasing", "", "New");
    provider->script.push_back(ReviewScriptProvider::answer_with(
        {review_finding("l0", "title", "phrasing", "", "Neu"), outside}));
    provider->script.push_back(ReviewScriptProvider::answer_with(
        {review_finding("l0", "title", "phrasing", "", "Neu"), outside}));
    const auto got =
        review_part_with_ai(context, locale_texts(1, ReviewPart::names, ListingField::title),
                            ReviewPart::names, "t", {});
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(provider->prompts.size(), 2u) << "one repair request";
    ASSERT_EQ(got->issues.size(), 1u);
    EXPECT_EQ(std::get<IssueRewrite>(got->issues[0].edit).text, "Neu");
}

TEST_F(ReviewTaskTest, ThePartsFiltersDropKnownFindings) {
    const std::vector<FieldText> names = {
        {"de-DE", "Foto", ReviewPart::names, ListingField::title},
        {"de-DE", "Bilder", ReviewPart::names, ListingField::subtitle},
        {"en-GB", "Photo", ReviewPart::names, ListingField::subtitle},
        {"xx-YY", "Photo", ReviewPart::names, ListingField::subtitle}};
    provider->script.push_back(ReviewScriptProvider::answer_with({
        review_finding("de-DE", "subtitle", "stray_english", "", "Fotos"),
        review_finding("en-GB", "subtitle", "stray_english", "", "x"),
        review_finding("xx-YY", "subtitle", "stray_english", "", " "),
        review_finding("de-DE", "title", "dropped_topic", "", "Foto Video"),
    }));
    const auto got = review_part_with_ai(context, names, ReviewPart::names, "t", {});
    ASSERT_TRUE(got) << got.error().message;
    std::vector<std::string> kept;
    for (const auto& issue : got->issues) kept.push_back(issue.locale);
    EXPECT_EQ(kept, (std::vector<std::string>{"de-DE", "xx-YY", "de-DE"}));
    EXPECT_TRUE(std::holds_alternative<IssueFlagOnly>(got->issues[1].edit));
    EXPECT_TRUE(got->issues[2].dropped_topic);

    context.topics.by_locale["de-de"] = padded_tokens("Die beste Foto App der Welt");
    const std::vector<FieldText> risks = {
        {"de-DE", "kw", ReviewPart::keywords, ListingField::keywords},
        {"de-DE", "copy", ReviewPart::copy, ListingField::description}};
    provider->script.push_back(ReviewScriptProvider::answer_with(
        {review_finding("de-DE", "keywords", "wrong_script", "kw", "")}));
    provider->script.push_back(ReviewScriptProvider::answer_with({
        review_finding("de-DE", "description", "price_words", "in den Account Settings", ""),
        review_finding("de-DE", "description", "other", "beste Foto App", ""),
        review_finding("de-DE", "description", "other", "Foto App", ""),
        review_finding("de-DE", "description", "other", " ", ""),
    }));
    const auto rechecked =
        recheck_with_ai(context, {ReviewPart::keywords, ReviewPart::copy}, risks, "t");
    ASSERT_TRUE(rechecked) << rechecked.error().message;
    ASSERT_EQ(rechecked->size(), 2u);
    EXPECT_EQ(std::get<IssueReplace>((*rechecked)[0].edit).quoted, "Foto App");
    EXPECT_TRUE(std::holds_alternative<IssueFlagOnly>((*rechecked)[1].edit));
}

}  // namespace
}  // namespace vorlaquin::engine
