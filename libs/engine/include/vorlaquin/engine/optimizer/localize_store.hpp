// What a localization run writes into the optimizer document: the start of the run (step
// `localizing`, a pending draft for every new target locale) and each locale's result as it
// finishes, keeping the fields the owner edited by hand unless the run redoes them.
//
// Both writes are one transaction under the engine's database lock and announce the project after
// the commit. `store_locale_result` may be called by several locale tasks at once: the document
// changes are applied one after the other, `done` counts each finished locale once and the
// failure list has a mutex of its own, never held together with the database lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vorlaquin/ai/localize_batches.hpp"
#include "vorlaquin/base/store.hpp"
#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"

namespace vorlaquin::engine {

class Engine;

// Shared by every locale task of one localization run.
struct LocalizeRunContext {
    LocalizeRunContext(Engine& engine_ref, JobContext job_ctx, std::int64_t project,
                       std::uint32_t total_locales, bool redo_edited_fields)
        : engine(engine_ref),
          job(std::move(job_ctx)),
          project_id(project),
          total(total_locales),
          redo_edited(redo_edited_fields) {}

    Engine& engine;
    JobContext job;
    std::int64_t project_id;
    std::uint32_t total;
    bool redo_edited;
    std::atomic<std::uint32_t> done{0};

    void add_failure(LocaleFailure failure);
    std::vector<LocaleFailure> failures() const;

  private:
    mutable std::mutex failures_mutex_;
    std::vector<LocaleFailure> failures_;
};

// Step `localizing`, the run's scope, and a pending draft (market from the store's locale table,
// empty when it has none) for each target without a draft; everything else stays.
ApiStatus begin_localization(Engine& engine, std::int64_t project_id, LocalizeScope scope,
                             Store store, const std::vector<std::string>& targets);

// "Kept your edits of the title, keyword field." for the edited fields in list order.
std::string kept_edits_note(const std::vector<rules::ListingField>& fields);

// The draft stored for `fresh` in place of `old`: the owner's edited fields kept with a note,
// unless `redo_edited` or nothing was edited.
LocaleDraft merge_locale_draft(const LocaleDraft& old, LocaleDraft fresh, bool redo_edited);

// One locale's result. A `cancelled` error comes back at once with nothing recorded; another
// error is added to the run's failures; a draft replaces the locale's draft (its failures of
// earlier runs cleared). Then `done` goes up by one and the job's progress shows the locale; the
// progress report's result is the result. A failed save comes back without progress.
ApiStatus store_locale_result(LocalizeRunContext& run, std::string_view locale,
                              std::variant<LocaleDraft, ApiError> result);

// The failures of one market (country compared ignoring ASCII case), in list order.
std::vector<const ai::LocalizeFailure*> failures_for_country(
    std::string_view country, const std::vector<ai::LocalizeFailure>& failures);

}  // namespace vorlaquin::engine
