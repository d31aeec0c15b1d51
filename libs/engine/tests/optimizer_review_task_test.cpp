// The final review's AI task: batches of locales per part with progress, findings outside the
// batch repaired then dropped, the part's filters, and failures that end a batch or the task.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "jobs_test_support.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/keyword_top_up.hpp"
#include "vorlaquin/engine/optimizer/review/review_run.hpp"
#include "vorlaquin/engine/optimizer/review/review_task.hpp"
#include "vorlaquin/storage/settings.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

// Answers each request with the next scripted answer and records the prompts it was sent.
class ReviewScriptProvider final : public testing::AnsweringProvider {
  public:
    ReviewScriptProvider() : AnsweringProvider(AiProviderId::claude_code) {}
    bool capability_flag() const override { return true; }
    Result<ai::AiAnswer, AiError> run(const ai::AiRequest& request,
                                      std::stop_token) const override {
        std::lock_guard lock(mutex_);
        prompts.push_back(request.prompt);
        if (on_run) on_run();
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
    std::function<void()> on_run;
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

TEST_F(ReviewTaskTest, TopUpFillsAShortFieldWithoutRemovedWords) {
    const auto top_up = [&](Store store, std::string keywords,
                            std::vector<nlohmann::json> answers) {
        for (auto& answer : answers) provider->script.push_back(std::move(answer));
        rules::Listing listing{"de-DE",      "Lumo",       "Kamera",    keywords,
                               std::nullopt, std::nullopt, std::nullopt};
        LocaleInputs inputs;
        inputs.locale = "de-DE";
        inputs.store = store;
        inputs.source = {"en-US",      "Lumo",       "Camera",    "camera",
                         std::nullopt, std::nullopt, std::nullopt};
        inputs.english_words = std::make_shared<const EnglishWords>();
        const ai::LocalizeWriteInput write{
            "en-US", "de-DE", "de", "de-DE", {"Lumo", "Camera", "camera", ""}, {}, {}};
        auto got = top_up_keyword_field(listing, context.task, context.app, write,
                                        ai::name_field_texts(listing), inputs, {"effekte"}, {});
        EXPECT_TRUE(got) << got.error().message;
        return got ? *got : KeywordTopUp{};
    };
    const auto answer = [](std::string keywords) {
        return nlohmann::json{
            {"draft", {{"title", "Anders"}, {"subtitle", "Kamera"}, {"keywords", keywords}}},
            {"notes", ""}};
    };

    EXPECT_TRUE(top_up(Store::google, "foto", {}).added.empty());
    EXPECT_TRUE(top_up(Store::apple, std::string(80, 'k'), {}).added.empty());
    EXPECT_TRUE(provider->prompts.empty()) << "neither makes a request";

    const auto filled =
        top_up(Store::apple, "fotos,bild", {answer("Fotos,filter,effekte,collage")});
    ASSERT_EQ(provider->prompts.size(), 1u);
    EXPECT_EQ(filled.added, (std::vector<std::string>{"filter", "collage"}));
    EXPECT_EQ(filled.listing.title, "Lumo") << "the answer's name is not used";
    EXPECT_NE(provider->prompts[0].find("The keyword field is 10 of 100 characters."),
              std::string::npos);

    const auto repeated = top_up(Store::apple, "fotos,bild", {answer("FOTOS,Bild")});
    EXPECT_TRUE(repeated.added.empty());
    EXPECT_EQ(repeated.listing.keywords, "fotos,bild");
}

class ReviewPackBundle final : public DataBundleSource {
  public:
    explicit ReviewPackBundle(std::shared_ptr<ai::PromptPack> pack) : pack_(std::move(pack)) {}
    Result<std::shared_ptr<const DataBundle>, std::string> current() override {
        auto bundle = std::make_shared<DataBundle>();
        bundle->prompts = pack_;
        return std::shared_ptr<const DataBundle>(std::move(bundle));
    }

  private:
    std::shared_ptr<ai::PromptPack> pack_;
};

class ReviewRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        provider = std::make_shared<ReviewScriptProvider>();
        EngineConfig config;
        config.db = testing::memory_db();
        config.clock_override = std::make_shared<ManualClock>(testing::kStart);
        config.pump_interval = std::chrono::hours(1);
        config.secrets = std::make_shared<KeychainSecretStore>(std::make_shared<MemoryKeychain>());
        auto pack = std::make_shared<ai::PromptPack>(ai::bundled_prompt_pack());
        (*pack)["review.names.prompt"] = "{languages}";
        (*pack)["review.risks.prompt"] = "{languages}";
        config.data_bundle = std::make_shared<ReviewPackBundle>(pack);
        config.preset_ai_provider = provider;
        engine = *new_engine(std::move(config));
        ASSERT_TRUE(with_db(*engine, [&](storage::Connection& conn) {
            return storage::save_setting(conn, "app.settings", {{"aiProvider", "claude_code"}},
                                         testing::kStart);
        }));
        job = testing::start_running_job(*engine, "77");
        project = *testing::read_job_row(*engine, job).project_id;
        ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
            OptimizerState& state = doc.state;
            ListingOption option;
            option.id = "opt-1";
            option.listing = {"en-US",      "Lumo",       "Photo editor", "photo,edit",
                              std::nullopt, std::nullopt, std::nullopt};
            state.options = {option};
            state.chosen_option_id = "opt-1";
            state.main_locale = "en-US";
            state.core_phrases = {"photo"};
            LocaleDraft de;
            de.locale = "de-DE";
            de.market = "de";
            de.status = LocaleStatus::ready;
            de.listing = {"de-DE",      "Lumo",       "Fotos bearbeiten", "foto,bild",
                          std::nullopt, std::nullopt, std::nullopt};
            state.locales = {de};
            return {};
        }));
    }
    OptimizerState stored() {
        auto doc = load_optimizer_doc(*engine, project);
        EXPECT_TRUE(doc);
        return doc ? doc->state : OptimizerState{};
    }
    ApiStatus run(std::vector<ReviewPart> parts) {
        JobContext ctx(*engine, job, {}, project);
        return run_final_review(ctx, {project, std::move(parts)});
    }
    void answer_names_with_subtitle_fix() {
        provider->script.push_back(
            ReviewScriptProvider::answer_with({{{"locale", "de-DE"},
                                                {"field", "subtitle"},
                                                {"severity", "must"},
                                                {"kind", "phrasing"},
                                                {"problem", "Reads oddly."},
                                                {"quote", ""},
                                                {"fix", "Bilder bearbeiten"}}}));
    }

    std::shared_ptr<ReviewScriptProvider> provider;
    std::shared_ptr<Engine> engine;
    std::int64_t job = 0;
    std::int64_t project = 0;
};

TEST_F(ReviewRunTest, AllPartsWriteTheFixWithProgressAndOneUndoStep) {
    auto rx = engine->subscribe();
    answer_names_with_subtitle_fix();
    ASSERT_TRUE(run({}));

    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> progress;
    for (const Job& event : testing::job_events(rx, job)) {
        progress.emplace_back(event.done, event.total, event.message.value_or(""));
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), std::make_tuple(0u, 80u, std::string("Reviewing names")));
    EXPECT_NE(std::find(progress.begin(), progress.end(),
                        std::make_tuple(60u, 80u, std::string("Checking the fixes"))),
              progress.end());
    EXPECT_EQ(std::get<0>(progress.back()), 80u);

    const OptimizerState state = stored();
    EXPECT_EQ(state.locales[0].listing.subtitle, "Bilder bearbeiten");
    ASSERT_FALSE(state.review.changes.empty());
    EXPECT_EQ(state.review.changes[0].id, "r1700000000000-0");
    EXPECT_TRUE(state.review.changes[0].applied);
    ASSERT_EQ(state.history.undo.size(), 1u);
    EXPECT_EQ(state.history.undo[0].label, "Final review");
    EXPECT_EQ(state.review.runs.size(), 3u);
    EXPECT_NE(state.locales[0].notes.value_or("").find("Final review changed the subtitle"),
              std::string::npos);
    EXPECT_FALSE(state.review.stale);

    // A names-only run keeps the keyword and copy runs.
    ASSERT_TRUE(run({ReviewPart::names}));
    const OptimizerState again = stored();
    ASSERT_EQ(again.review.runs.size(), 3u);
    EXPECT_EQ(again.review.runs[0].part, ReviewPart::keywords);
    EXPECT_EQ(again.review.runs[2].part, ReviewPart::names);
}

TEST_F(ReviewRunTest, TheOwnersEditMeanwhileWinsAndAFailedRunGivesStaleBack) {
    answer_names_with_subtitle_fix();
    provider->on_run = [this] {
        provider->on_run = nullptr;
        ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
            doc.state.locales[0].listing.subtitle = "Meine Fotos";
            return {};
        }));
    };
    const auto edited = run({ReviewPart::names});
    ASSERT_TRUE(edited) << edited.error().message;
    OptimizerState state = stored();
    EXPECT_EQ(state.locales[0].listing.subtitle, "Meine Fotos");
    ASSERT_FALSE(state.review.changes.empty());
    EXPECT_FALSE(state.review.changes[0].applied);
    ASSERT_FALSE(state.review.looks.empty());
    EXPECT_EQ(state.review.looks[0].problem,
              "edited while the review ran; not changed (Reads oddly.)");
    EXPECT_TRUE(state.review.stale);

    provider->script.push_back(ReviewScriptProvider::failing(ai::AiErrorKind::not_signed_in));
    EXPECT_FALSE(run({ReviewPart::names}));
    EXPECT_TRUE(stored().review.stale) << "stale as it was before the run";

    ASSERT_TRUE(update_optimizer_doc(*engine, project, [](OptimizerDoc& doc) -> ApiStatus {
        doc.state.chosen_option_id.reset();
        return {};
    }));
    const auto refused = run({});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "choose an option first");
}

}  // namespace
}  // namespace vorlaquin::engine
