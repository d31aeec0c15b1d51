// Keyword localization: labels where people search in English, AI phrases elsewhere, the owner's
// phrases untouched, batches with progress, and the warning for markets the AI could not serve.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "jobs_test_support.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/engine/projects/localize_keywords.hpp"
#include "vorlaquin/engine/projects/project_services.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/terms.hpp"

namespace vorlaquin::engine {
namespace {

using storage::TermSource;
using LocalizeTermMap = std::map<std::pair<std::string, std::string>, std::pair<std::string, TermSource>>;

// Answers a localization request with "{phrase} {country}" for every keyword and market of its
// prompt, except the pairs of `skip_countries`; records the job's progress at each call.
class LocalizeScriptedProvider final : public testing::AnsweringProvider {
  public:
    Result<ai::AiAnswer, AiError> run(const ai::AiRequest& request, std::stop_token) const override {
        std::lock_guard lock(mutex_);
        if (on_call) on_call();
        const std::string& prompt = request.prompt;
        const auto split = prompt.find("\nMARKETS\n");
        std::vector<std::string> phrases;
        std::vector<std::string> countries;
        std::size_t pos = 0;
        while (pos < split) {
            const auto end = prompt.find('\n', pos);
            const std::string line = prompt.substr(pos, end - pos);
            if (line.rfind("- ", 0) == 0) phrases.push_back(line.substr(2));
            pos = end + 1;
        }
        for (pos = split + 9; pos < prompt.size();) {
            auto end = prompt.find('\n', pos);
            if (end == std::string::npos) end = prompt.size();
            const std::string line = prompt.substr(pos, end - pos);
            if (line.rfind("- ", 0) == 0) countries.push_back(ascii_lower(line.substr(2, 2)));
            pos = end + 1;
        }
        batch_sizes.push_back(phrases.size());
        nlohmann::json items = nlohmann::json::array();
        for (const auto& phrase : phrases) {
            for (const auto& country : countries) {
                if (skip_countries.count(country)) continue;
                items.push_back({{"keyword", phrase}, {"country", country},
                                 {"phrase", phrase + " " + country}});
            }
        }
        ai::AiAnswer answer;
        answer.text = nlohmann::json{{"items", items}}.dump();
        return answer;
    }

    mutable std::mutex mutex_;
    mutable std::vector<std::size_t> batch_sizes;
    std::set<std::string> skip_countries;
    std::function<void()> on_call;
};

class LocalizeKeywordsTest : public ::testing::Test {
  protected:
    void start(bool with_ai) {
        provider_ = std::make_shared<LocalizeScriptedProvider>();
        EngineConfig config;
        config.db = testing::memory_db();
        config.clock_override = std::make_shared<ManualClock>();
        config.pump_interval = std::chrono::hours(1);
        config.secrets =
            std::make_shared<KeychainSecretStore>(std::make_shared<MemoryKeychain>());
        auto pack = std::make_shared<ai::PromptPack>(ai::bundled_prompt_pack());
        (*pack)["localize.keywords.prompt"] = "{keywords}\nMARKETS\n{markets}";
        (*pack)["localize.market_label"] = "{country}";
        config.data_bundle = std::make_shared<LocalizePackBundle>(pack);
        if (with_ai) config.preset_ai_provider = provider_;
        engine_ = *new_engine(std::move(config));
        if (with_ai) {
            ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
                return storage::save_setting(conn, "app.settings", {{"aiProvider", "codex"}},
                                             testing::kStart);
            }));
        }
        job_ = testing::start_running_job(*engine_, "55");
        project_ = *testing::read_job_row(*engine_, job_).project_id;
        set_markets({"us", "de", "fr"});
    }

    class LocalizePackBundle final : public DataBundleSource {
      public:
        explicit LocalizePackBundle(std::shared_ptr<ai::PromptPack> pack) : pack_(std::move(pack)) {}
        Result<std::shared_ptr<const DataBundle>, std::string> current() override {
            auto bundle = std::make_shared<DataBundle>();
            bundle->prompts = pack_;
            return std::shared_ptr<const DataBundle>(std::move(bundle));
        }

      private:
        std::shared_ptr<ai::PromptPack> pack_;
    };

    void set_markets(const std::vector<std::string>& markets) {
        ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
            return storage::replace_project_markets(conn, project_, markets);
        }));
    }
    std::int64_t keyword(const std::string& label, bool english_only = false) {
        auto row = with_db(*engine_, [&](storage::Connection& conn) -> storage::StorageResult<std::int64_t> {
            const auto row = VQ_TRY(storage::insert_keyword(conn, project_, label,
                                                            storage::KeywordSource::manual,
                                                            storage::Section::idea, testing::kStart));
            if (english_only) VQ_TRY(storage::set_keyword_english_only(conn, row.id, true, testing::kStart));
            return row.id;
        });
        EXPECT_TRUE(row);
        return *row;
    }
    void term(std::int64_t keyword_id, const std::string& country, const std::string& phrase,
              TermSource source) {
        ASSERT_TRUE(with_db(*engine_, [&](storage::Connection& conn) {
            return storage::upsert_term(conn, keyword_id, country, phrase, source, testing::kStart);
        }));
    }
    LocalizeTermMap terms() {
        LocalizeTermMap out;
        auto rows = with_db(*engine_, [&](storage::Connection& conn) {
            return storage::list_project_terms(conn, project_);
        });
        EXPECT_TRUE(rows);
        for (const auto& row : *rows) {
            const auto label = with_db(*engine_, [&](storage::Connection& conn) {
                return storage::read_keyword(conn, row.keyword_id);
            })->label;
            out[{label, row.country}] = {row.phrase, row.source};
        }
        return out;
    }
    JobContext context() { return JobContext(*engine_, job_, stop_.get_token(), project_); }
    storage::ProjectRow project() { return *load_project(*engine_, project_); }

    std::shared_ptr<LocalizeScriptedProvider> provider_;
    std::shared_ptr<Engine> engine_;
    std::int64_t job_ = 0;
    std::int64_t project_ = 0;
    std::stop_source stop_;
};

TEST_F(LocalizeKeywordsTest, WithoutAiEveryMarketGetsTheLabelWhereNothingBetterIsStored) {
    start(false);
    const auto editor = keyword("photo editor");
    const auto collage = keyword("collage");
    keyword("english only", true);
    term(editor, "de", "fotobearbeitung", TermSource::ai);
    term(editor, "us", "photo editing", TermSource::ai);
    term(collage, "fr", "old label", TermSource::verbatim);
    term(collage, "de", "collage selbst", TermSource::manual);

    ASSERT_TRUE(localize_project_keywords(context(), project(), {}));
    EXPECT_EQ(terms(), (LocalizeTermMap{
                           {{"photo editor", "us"}, {"photo editor", TermSource::verbatim}},
                           {{"photo editor", "de"}, {"fotobearbeitung", TermSource::ai}},
                           {{"photo editor", "fr"}, {"photo editor", TermSource::verbatim}},
                           {{"collage", "us"}, {"collage", TermSource::verbatim}},
                           {{"collage", "de"}, {"collage selbst", TermSource::manual}},
                           {{"collage", "fr"}, {"collage", TermSource::verbatim}},
                           {{"english only", "us"}, {"english only", TermSource::verbatim}},
                       }));
    EXPECT_TRUE(provider_->batch_sizes.empty());
}

TEST_F(LocalizeKeywordsTest, AiPhrasesGoToLocalMarketsInBatchesWithProgressAndTheOwnersPhraseStays) {
    start(true);
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 85; ++i) ids.push_back(keyword("phrase " + std::to_string(i)));
    const auto only_english = keyword("english only", true);
    term(ids[0], "fr", "mon phrase", TermSource::manual);
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> progress;
    provider_->on_call = [&] {
        const auto row = testing::read_job_row(*engine_, job_);
        progress.emplace_back(row.done_units, row.total_units, row.message.value_or(""));
    };

    ASSERT_TRUE(localize_project_keywords(context(), project(), {std::nullopt, std::nullopt, 0, 1}));
    EXPECT_EQ(provider_->batch_sizes, (std::vector<std::size_t>{29, 29, 27, 29, 29, 27}));
    ASSERT_EQ(progress.size(), 6U);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(std::get<0>(progress[i]), i);
        EXPECT_EQ(std::get<1>(progress[i]), 6U);
        EXPECT_EQ(std::get<2>(progress[i]), i < 3 ? "Localizing DE" : "Localizing FR");
    }
    const auto row = testing::read_job_row(*engine_, job_);
    EXPECT_EQ(row.done_units, 1U);
    EXPECT_EQ(row.total_units, 1U);

    const auto stored = terms();
    EXPECT_EQ(stored.at({"phrase 0", "fr"}), std::pair(std::string("mon phrase"), TermSource::manual));
    EXPECT_EQ(stored.at({"phrase 1", "de"}), std::pair(std::string("phrase 1 de"), TermSource::ai));
    EXPECT_EQ(stored.at({"phrase 1", "us"}), std::pair(std::string("phrase 1"), TermSource::verbatim));
    EXPECT_EQ(stored.at({"english only", "us"}),
              std::pair(std::string("english only"), TermSource::verbatim));
    EXPECT_FALSE(stored.contains({"english only", "de"}));
    EXPECT_FALSE(stored.contains({"english only", "fr"}));
    (void)only_english;
}

TEST_F(LocalizeKeywordsTest, MarketsTheAiLeavesOutKeepTheirPhraseOrGetTheLabelAndAreWarned) {
    start(true);
    const auto editor = keyword("photo editor");
    keyword("collage");
    term(editor, "fr", "retouche photo", TermSource::ai);
    provider_->skip_countries = {"fr"};

    const JobContext ctx = context();
    ASSERT_TRUE(localize_project_keywords(ctx, project(), {}));
    const auto stored = terms();
    EXPECT_EQ(stored.at({"photo editor", "fr"}), std::pair(std::string("retouche photo"), TermSource::ai));
    EXPECT_EQ(stored.at({"collage", "fr"}), std::pair(std::string("collage"), TermSource::verbatim));
    EXPECT_EQ(stored.at({"collage", "de"}), std::pair(std::string("collage de"), TermSource::ai));
    EXPECT_EQ(testing::read_job_row(*engine_, job_).message, job_warning(ctx));
    EXPECT_EQ(job_warning(ctx),
              "Could not localize keywords for FR (Codex left them out of its answer, even after "
              "asking it to fix it); kept the existing phrase there (the English one where there "
              "was none). Localize again to retry.");
}

TEST_F(LocalizeKeywordsTest, UnknownMarketsFailAndOtherProjectsKeywordsWriteNothing) {
    start(false);
    keyword("photo editor");
    EXPECT_TRUE(localize_project_keywords(context(), project(), {std::vector<std::int64_t>{9999}, std::nullopt, 0, 1}));
    EXPECT_TRUE(terms().empty());
    set_markets({"us", "zz"});
    const auto failed = localize_project_keywords(context(), project(), {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), api_error("invalid_input", "unknown market \"zz\""));
    EXPECT_TRUE(terms().empty());
}

TEST(LocalizeFailuresWarning, CountriesSortedOnceAndThreeReasonsWithTheRestCounted) {
    using F = ai::LocalizeFailure;
    EXPECT_EQ(localize_failures_warning({}), std::nullopt);
    EXPECT_EQ(localize_failures_warning({F{"a", "fr", " Slow. "}, F{"b", "de", "Slow"},
                                          F{"c", "fr", "Gone.."}, F{"d", "fr", "Odd"},
                                          F{"e", "fr", "Late"}}),
              "Could not localize keywords for DE, FR (Slow; Gone; Odd; +1 more); kept the "
              "existing phrase there (the English one where there was none). Localize again to "
              "retry.");
}

}  // namespace
}  // namespace vorlaquin::engine
