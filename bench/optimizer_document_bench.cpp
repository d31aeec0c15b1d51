// One update of a project's optimizer document (read, decode, change, encode and save as the next
// revision) and one optimizer view of it, on a document with 50 locale drafts, 20 options and 200
// measured phrases.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/view.hpp"
#include "vorlaquin/storage/db.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace {

using namespace vorlaquin;
using namespace vorlaquin::engine;

rules::Listing bench_listing(std::string locale, std::size_t n) {
    rules::Listing l;
    l.locale = std::move(locale);
    l.title = "Notes " + std::to_string(n) + ": Memo Pad";
    l.subtitle = "Quick notes and lists";
    l.keywords = "memo,todo,list,planner,journal,diary,checklist,reminder";
    l.description = std::string(1500, 'd');
    l.promotional_text = "Now with folders.";
    return l;
}

OptimizerDoc big_document(std::int64_t project) {
    OptimizerDoc doc = fresh_optimizer_doc(project, Store::apple);
    for (std::size_t i = 0; i < 200; ++i) {
        doc.measured.push_back(PhraseMetric{"phrase " + std::to_string(i),
                                            static_cast<std::uint8_t>(i % 100),
                                            static_cast<std::uint8_t>(i % 90), std::nullopt,
                                            i % 3 == 0 ? std::optional<std::uint32_t>(i) : std::nullopt});
    }
    for (std::size_t i = 0; i < 20; ++i) {
        ListingOption option;
        option.id = "opt-" + std::to_string(i + 1);
        option.label = "Option " + std::to_string(i + 1);
        option.listing = bench_listing("en-US", i);
        option.reach = 1234.5;
        option.rationale = "Leads with memo.";
        for (const PhraseMetric& m : doc.measured) {
            option.phrases.push_back(OptionPhrase{m.phrase, m.volume, m.difficulty, m.popularity,
                                                  m.rank, CoverageField::title,
                                                  {CoverageField::title}, false, 50});
        }
        doc.state.options.push_back(std::move(option));
    }
    for (std::size_t i = 0; i < 50; ++i) {
        LocaleDraft draft;
        draft.locale = "xx-" + std::to_string(i);
        draft.market = "us";
        draft.listing = bench_listing(draft.locale, i);
        draft.status = LocaleStatus::ready;
        for (std::size_t k = 0; k < 5; ++k) {
            LocaleCandidates c{"core " + std::to_string(k), {}};
            for (std::size_t j = 0; j < 4; ++j) {
                c.options.push_back(LocaleCandidate{"cand " + std::to_string(j), 40, 30, std::nullopt,
                                                    41.5, j == 0});
            }
            draft.candidates.push_back(std::move(c));
        }
        doc.state.locales.push_back(std::move(draft));
    }
    doc.next_option = 21;
    return doc;
}

struct SeededEngine {
    std::shared_ptr<Engine> engine;
    std::int64_t project = 0;
};

// An engine over an in-memory database holding one project with the big document.
std::optional<SeededEngine> seeded_engine() {
    auto conn = storage::Connection::open_memory();
    auto db = storage::open_and_migrate(std::move(*conn), std::nullopt);
    EngineConfig config;
    config.db = *db;
    config.clock_override = std::make_shared<ManualClock>();
    auto engine = std::move(*new_engine(std::move(config)));
    const auto project = *with_db(*engine, [](storage::Connection& c) {
        auto row = storage::new_project_row(Store::apple, storage::ProjectKind::mine, "Notes", "us");
        row.store_app_id = "1";
        return storage::insert_project(c, row, UtcTime{});
    });
    const OptimizerDoc seed = big_document(project.id);
    if (!update_optimizer_doc(*engine, project.id, [&](OptimizerDoc& doc) -> ApiStatus {
            doc = seed;
            doc.state.main_locale = "en-US";
            doc.state.current = bench_listing("en-US", 99);
            return {};
        })) {
        return std::nullopt;
    }
    return SeededEngine{std::move(engine), project.id};
}

void BM_UpdateOptimizerDoc(benchmark::State& state) {
    auto seeded = seeded_engine();
    if (!seeded) {
        state.SkipWithError("seeding the document failed");
        return;
    }
    Engine* engine = seeded->engine.get();
    const std::int64_t project_id = seeded->project;
    std::uint32_t n = 0;
    for (auto _ : state) {
        auto done = update_optimizer_doc(*engine, project_id, [&](OptimizerDoc& doc) -> ApiStatus {
            doc.state.verdict = "Verdict " + std::to_string(++n);
            return {};
        });
        benchmark::DoNotOptimize(done);
    }
}
BENCHMARK(BM_UpdateOptimizerDoc)->Unit(benchmark::kMillisecond);

void BM_BuildOptimizerView(benchmark::State& state) {
    auto seeded = seeded_engine();
    if (!seeded) {
        state.SkipWithError("seeding the document failed");
        return;
    }
    const std::string project_id = std::to_string(seeded->project);
    for (auto _ : state) {
        auto view = build_optimizer_view(*seeded->engine, project_id);
        if (!view) {
            state.SkipWithError("the view failed");
            return;
        }
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_BuildOptimizerView)->Unit(benchmark::kMillisecond);

}  // namespace

