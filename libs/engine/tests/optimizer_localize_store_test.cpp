// Localization runs in the optimizer document: the locales still to do, the batch plans of the
// stores' whole tables, the start of a run and each locale's stored result with the owner's edits.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "fake_store_fixture.hpp"
#include "jobs_test_support.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/locale_targets.hpp"
#include "vorlaquin/engine/optimizer/localize_inputs.hpp"
#include "vorlaquin/engine/optimizer/localize_store.hpp"
#include "vorlaquin/rules/store_locales.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine::testing {
namespace {

using rules::ListingField;

LocaleDraft store_draft(std::string locale, LocaleStatus status,
                        std::vector<ListingField> edited = {}) {
    LocaleDraft draft;
    draft.locale = locale;
    draft.listing.locale = std::move(locale);
    draft.status = status;
    draft.edited_fields = std::move(edited);
    return draft;
}

std::vector<LocaleTarget> table_targets(Store store, std::string_view main_locale) {
    std::vector<LocaleTarget> targets;
    for (const auto locale : rules::store_listing_locales(store)) {
        if (locale == main_locale) continue;
        auto target = locale_target(store, locale);
        EXPECT_TRUE(target) << locale;
        if (target) targets.push_back(*target);
    }
    return targets;
}

TEST(LocaleRemaining, ReadyDraftsDropFailedAndPendingStay) {
    OptimizerState state;
    state.locales = {
        store_draft("fr-FR", LocaleStatus::ready), store_draft("de-DE", LocaleStatus::pending),
        store_draft("it-IT", LocaleStatus::ready), store_draft("ja", LocaleStatus::pending),
        store_draft("nl-NL", LocaleStatus::edited)};
    state.failed_locales = {{"IT-it", "slow"}, {"pt-BR", "slow"}};
    EXPECT_EQ(remaining_locales({"fr-FR", "de-DE", "it-IT", "nl-NL"}, state),
              (std::vector<std::string>{"de-DE", "it-IT", "pt-BR", "ja"}));
    EXPECT_TRUE(still_to_localize("sv", state)) << "no draft at all";
}

TEST(LocaleBatches, WholeStoreTablesSpreadSharedMarkets) {
    const auto apple = plan_localize_batches(table_targets(Store::apple, "en-US"));
    ASSERT_EQ(apple.size(), 10u);
    for (std::size_t i = 0; i < apple.size(); ++i) {
        EXPECT_EQ(apple[i].size(), i < 9 ? 5u : 4u) << i;
        const auto indian = std::count_if(apple[i].begin(), apple[i].end(),
                                          [](const LocaleTarget& t) { return t.country == "in"; });
        EXPECT_EQ(indian, 1) << i;
    }
    std::vector<std::size_t> google_sizes;
    for (const auto& batch : plan_localize_batches(table_targets(Store::google, "en-US"))) {
        google_sizes.push_back(batch.size());
    }
    EXPECT_EQ(google_sizes, (std::vector<std::size_t>{8, 8, 8, 8, 8, 7}));

    std::vector<LocaleTarget> eight;
    for (const auto* locale : {"de-DE", "fr-FR", "it", "ja", "ko", "nl-NL", "pl", "ru"}) {
        eight.push_back(*locale_target(Store::apple, locale));
    }
    EXPECT_EQ(plan_localize_batches(eight).size(), 1u);
}

class LocalizeStoreTest : public FakeStoreFixture {
  protected:
    std::int64_t project = 0;
    void SetUp() override {
        FakeStoreFixture::SetUp();
        project = add_tracked_project(Store::apple, {"us"}, {});
    }
    OptimizerState stored() {
        auto doc = load_optimizer_doc(*engine, project);
        EXPECT_TRUE(doc) << doc.error().message;
        return doc ? doc->state : OptimizerState{};
    }
    void seed(const std::function<void(OptimizerState&)>& change) {
        ASSERT_TRUE(update_optimizer_doc(*engine, project, [&](OptimizerDoc& doc) -> ApiStatus {
            change(doc.state);
            return {};
        }));
    }
};

TEST_F(LocalizeStoreTest, BeginAddsPendingDraftsOnlyForNewLocales) {
    seed([](OptimizerState& state) {
        state.locales = {store_draft("FR-fr", LocaleStatus::ready)};
        state.failed_locales = {{"de-DE", "earlier"}};
    });
    ASSERT_TRUE(begin_localization(*engine, project, LocalizeScope::all, Store::apple,
                                   {"fr-FR", "de-DE", "xx-YY"}));
    const OptimizerState state = stored();
    EXPECT_EQ(state.step, OptimizerStep::localizing);
    EXPECT_EQ(state.localize_scope, LocalizeScope::all);
    ASSERT_EQ(state.locales.size(), 3u);
    EXPECT_EQ(state.locales[0].status, LocaleStatus::ready);
    EXPECT_EQ(state.locales[1].locale, "de-DE");
    EXPECT_EQ(state.locales[1].market, "de");
    EXPECT_EQ(state.locales[1].status, LocaleStatus::pending);
    EXPECT_EQ(state.locales[1].listing.locale, "de-DE");
    EXPECT_EQ(state.locales[2].market, "") << "no market in the store's table";
    EXPECT_EQ(state.failed_locales.size(), 1u);
}

TEST_F(LocalizeStoreTest, ANewDraftKeepsTheOwnersEditsUnlessRedone) {
    struct Case {
        bool redo;
        std::optional<std::string> fresh_notes;
        LocaleStatus status;
        std::string subtitle;
        std::optional<std::string> keywords;
        std::optional<std::string> notes;
    };
    const std::vector<Case> cases = {
        {false, "  Shorter words.  ", LocaleStatus::edited, "Mine", std::nullopt,
         "Shorter words.\n\nKept your edits of the subtitle, keyword field."},
        {false, std::nullopt, LocaleStatus::edited, "Mine", std::nullopt,
         "Kept your edits of the subtitle, keyword field."},
        {true, std::nullopt, LocaleStatus::ready, "Neu", "neu,wort", std::nullopt},
    };
    for (const auto& c : cases) {
        seed([](OptimizerState& state) {
            LocaleDraft old = store_draft("de-DE", LocaleStatus::edited,
                                          {ListingField::subtitle, ListingField::keywords});
            old.listing.title = "Alt";
            old.listing.subtitle = "Mine";
            state.locales = {old};
            state.failed_locales = {{"de-DE", "a"}, {"DE-de", "b"}, {"fr-FR", "c"}};
        });
        LocalizeRunContext run(*engine, job(), project, 1, c.redo);
        LocaleDraft fresh = store_draft("de-DE", LocaleStatus::ready);
        fresh.listing.title = "Neu";
        fresh.listing.subtitle = "Neu";
        fresh.listing.keywords = "neu,wort";
        fresh.notes = c.fresh_notes;
        ASSERT_TRUE(store_locale_result(run, "de-DE", fresh));
        const OptimizerState state = stored();
        ASSERT_EQ(state.locales.size(), 1u);
        const LocaleDraft& got = state.locales[0];
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.listing.title, "Neu");
        EXPECT_EQ(got.listing.subtitle, c.subtitle);
        EXPECT_EQ(got.listing.keywords, c.keywords);
        EXPECT_EQ(got.notes, c.notes);
        ASSERT_EQ(state.failed_locales.size(), 1u);
        EXPECT_EQ(state.failed_locales[0].locale, "fr-FR");
        EXPECT_EQ(run.done.load(), 1u);
    }
}

TEST_F(LocalizeStoreTest, FailuresAreCollectedButACancelReturnsAtOnce) {
    LocalizeRunContext run(*engine, job(), project, 3, false);
    const auto cancelled = store_locale_result(run, "fr-FR", api_error("cancelled", "stopped"));
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().code, "cancelled");
    EXPECT_EQ(run.done.load(), 0u);
    EXPECT_TRUE(run.failures().empty());

    ASSERT_TRUE(store_locale_result(
        run, "es-419", api_error("invalid_input", "no test market for locale \"es-419\"")));
    EXPECT_EQ(run.done.load(), 1u);
    ASSERT_EQ(run.failures().size(), 1u);
    EXPECT_EQ(run.failures()[0].reason, "no test market for locale \"es-419\"");
    EXPECT_TRUE(stored().locales.empty()) << "a failure is not written into the document";
}

TEST_F(LocalizeStoreTest, ConcurrentLocalesEachReportADistinctCount) {
    const std::int64_t job_id = start_running_job(*engine, "7");
    auto rx = engine->subscribe();
    LocalizeRunContext run(*engine, JobContext(*engine, job_id, {}), project, 5, false);
    const std::vector<std::string> locales = {"de-DE", "fr-FR", "it", "ja", "ko"};
    std::vector<std::thread> tasks;
    for (const auto& locale : locales) {
        tasks.emplace_back([&run, locale] {
            EXPECT_TRUE(store_locale_result(run, locale, store_draft(locale, LocaleStatus::ready)));
        });
    }
    for (auto& task : tasks) task.join();
    std::multiset<std::uint32_t> counts;
    for (const Job& event : job_events(rx, job_id)) counts.insert(event.done);
    EXPECT_EQ(counts, (std::multiset<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(stored().locales.size(), 5u);
}

TEST_F(LocalizeStoreTest, KeywordTermsLeaveOutHiddenAndUntranslatedOnes) {
    db([&](storage::Connection& conn) -> storage::StorageResult<void> {
        const auto now = clock->now();
        const auto add = [&](std::string_view label) {
            return storage::insert_keyword(conn, project, label, storage::KeywordSource::manual,
                                           storage::Section::idea, now);
        };
        const auto editor = VQ_TRY(add("photo editor")).id;
        const auto hidden = VQ_TRY(add("collage")).id;
        const auto filter = VQ_TRY(add("filter")).id;
        VQ_TRY(storage::set_keyword_hidden(conn, hidden, true, now));
        VQ_TRY(
            storage::upsert_term(conn, editor, "de", "Photo Editor", storage::TermSource::ai, now));
        VQ_TRY(storage::upsert_term(conn, editor, "fr", "retouche photo", storage::TermSource::ai,
                                    now));
        VQ_TRY(storage::upsert_term(conn, hidden, "de", "Collage machen", storage::TermSource::ai,
                                    now));
        VQ_TRY(
            storage::upsert_term(conn, filter, "de", "Fotofilter", storage::TermSource::ai, now));
        return {};
    });
    const auto terms = load_keyword_terms(*engine, project, "DE");
    ASSERT_TRUE(terms) << terms.error().message;
    EXPECT_EQ(terms->labels, (std::vector<std::string>{"photo editor", "collage", "filter"}));
    EXPECT_EQ(terms->local_terms, std::vector<std::string>{"Fotofilter"});

    const auto none =
        load_keyword_terms(*engine, add_tracked_project(Store::google, {"us"}, {}), "de");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->labels.empty());
    EXPECT_TRUE(none->local_terms.empty());
}

TEST_F(LocalizeStoreTest, SourceNeedsCorePhrasesAndCarriesTheDescription) {
    EXPECT_EQ(localize_source(*engine, project).error().message, "choose an option first");
    struct Case {
        std::vector<std::string> core;
        std::optional<std::string> copy;
        bool publish;
        std::optional<std::string> live;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {{"photo"}, "  Copy text ", true, "Live", "Copy text"},
        {{"photo"}, "   ", true, " Live ", "Live"},
        {{"photo"}, "Copy", false, "Live", "Live"},
        {{"photo"}, std::nullopt, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        seed([&](OptimizerState& state) {
            ListingOption option;
            option.id = "opt-1";
            option.listing = {"en-US",      "Lumo",       "Photo editor", "a,b",
                              std::nullopt, std::nullopt, std::nullopt};
            state.options = {option};
            state.chosen_option_id = "opt-1";
            state.main_locale = "en-US";
            state.core_phrases = c.core;
            state.copy.description = c.copy;
            state.copy.publish_description = c.publish;
            state.current.description = c.live;
        });
        const auto source = localize_source(*engine, project);
        ASSERT_TRUE(source) << source.error().message;
        EXPECT_EQ(source->locale, "en-US");
        EXPECT_EQ(source->texts.subtitle, "Photo editor");
        EXPECT_EQ(source->description, c.want);
    }
    seed([](OptimizerState& state) { state.core_phrases.clear(); });
    const auto refused = localize_source(*engine, project);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), api_error("invalid_input", "pick the core phrases first"));
}

TEST_F(LocalizeStoreTest, RankedSearchesAndTheInputsOfALocale) {
    server.set_default("GET", kFakeAppleHintsPath,
                       testkit::fake_text(200, fake_apple_hints_answer({})));
    const auto row =
        db([&](storage::Connection& conn) -> storage::StorageResult<storage::ProjectRow> {
            for (const auto* phrase : {"gamma", "alpha", "beta"}) {
                const auto keyword = VQ_TRY(
                    storage::insert_keyword(conn, project, phrase, storage::KeywordSource::manual,
                                            storage::Section::idea, clock->now()));
                VQ_TRY(storage::upsert_term(conn, keyword.id, "us", phrase,
                                            storage::TermSource::manual, clock->now()));
            }
            VQ_TRY(storage::upsert_listing(conn, project,
                                           {"EN-us", "Live", std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt},
                                           storage::ListingSource::public_page, clock->now()));
            return storage::read_project(conn, project);
        });

    const auto none = ranked_searches(*engine, job(), row, "de", true);
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(apple_searches(), 0u) << "no tracked phrase there, nothing searched";

    // Searched in phrase order: alpha ranks third, beta not at all, gamma first.
    for (int round = 0; round < 2; ++round) {
        enqueue_apple_search({"1", "2", "100"});
        enqueue_apple_search({"5"});
        enqueue_apple_search({"100"});
    }
    const auto ranked = ranked_searches(*engine, job(), row, "us", true);
    ASSERT_TRUE(ranked) << ranked.error().message;
    EXPECT_EQ(*ranked, (std::vector<std::string>{"alpha", "gamma"}));

    const LocalizeSource source{
        "en-US", {"Lumo", "Photo editor", "photo,edit", ""}, {"photo"}, {}, std::nullopt};
    const auto inputs =
        gather_locale_inputs(*engine, job(), row, source, "en-US", "us", {"foto"}, {"cheap"}, true);
    ASSERT_TRUE(inputs) << inputs.error().message;
    EXPECT_EQ(inputs->source.locale, "en-US");
    EXPECT_EQ(inputs->source.subtitle, "Photo editor");
    ASSERT_TRUE(inputs->live_listing);
    EXPECT_EQ(inputs->live_listing->title, "Live");
    EXPECT_EQ(inputs->required_phrases, (std::vector<std::string>{"alpha", "gamma"}));
    EXPECT_EQ(inputs->tracked_labels, (std::vector<std::string>{"gamma", "alpha", "beta"}));
    EXPECT_EQ(inputs->candidate_phrases, std::vector<std::string>{"foto"});
    EXPECT_EQ(inputs->avoid_phrases, std::vector<std::string>{"cheap"});
    EXPECT_EQ(inputs->fast_input().required_phrases, inputs->required_phrases);
}

TEST(LocaleDraftOps, CandidatesByVolumeNotesAndRemovedWords) {
    const auto candidate = [](std::string phrase, std::optional<std::uint8_t> volume) {
        LocaleCandidate c;
        c.phrase = std::move(phrase);
        c.volume = volume;
        return c;
    };
    const std::vector<LocaleCandidates> groups = {
        {"photo", {candidate("a5", 5), candidate("none", std::nullopt), candidate("b9", 9)}},
        {"edit", {candidate("zero", 0), candidate("c5", 5)}}};
    EXPECT_EQ(candidate_phrases_by_volume(groups),
              (std::vector<std::string>{"b9", "a5", "c5", "none", "zero"}));

    std::vector<LocaleDraft> drafts = {store_draft("de-DE", LocaleStatus::ready)};
    append_draft_note(drafts, "DE-de", "First.");
    append_draft_note(drafts, "de-DE", "   ");
    append_draft_note(drafts, "de-DE", "Second.");
    append_draft_note(drafts, "fr-FR", "Nowhere.");
    EXPECT_EQ(drafts[0].notes, "First.\n\nSecond.");
    drafts[0].notes = "  ";
    append_draft_note(drafts, "de-DE", " ");
    EXPECT_EQ(drafts[0].notes, "");

    ReviewChange applied;
    applied.locale = "de-DE";
    applied.before = "Photo Editor Pro";
    applied.after = "Editor";
    applied.applied = true;
    ReviewChange undone = applied;
    undone.undone = true;
    ReviewChange not_applied = applied;
    not_applied.applied = false;
    EXPECT_EQ(review_removed_words({applied, undone, not_applied}, "de-de"),
              (std::vector<std::string>{"photo", "pro"}));
}

TEST(LocaleFailures, PickedByCountryIgnoringCase) {
    const std::vector<ai::LocalizeFailure> failures = {
        {"a", "de", "slow"}, {"a", "fr", "slow"}, {"b", "de", "slow"}};
    const auto de = failures_for_country("DE", failures);
    ASSERT_EQ(de.size(), 2u);
    EXPECT_EQ(de[1]->phrase, "b");
}

}  // namespace
}  // namespace vorlaquin::engine::testing
