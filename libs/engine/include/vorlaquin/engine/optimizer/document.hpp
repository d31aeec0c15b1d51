// A project's optimizer document in the database: one JSON text per project, read whole and
// written whole as the row's next revision.
//
// `load_optimizer_doc` holds the engine's database lock for the read only; `update_optimizer_doc`
// holds it for the read, the change, the save and the commit, so two updates never interleave.
// The change runs under the lock: it must not wait for anything slow (AI, network, jobs).
//
// A project without a row reads as the fresh document. A stored text that parses but does not
// decode also reads as the fresh one; it is logged as a warning with the project and the decode
// error, and before an update writes over it its text is kept as
// `optimizer-backup-<project>-<revision>.json` (mode 0600) in the data folder. A stored text that
// is not JSON fails every load and update with `storage_error`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

#include "vorlaquin/engine/api_error.hpp"
#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::engine {

class Engine;

// The project's document; `not_found` when the project does not exist. The caller holds the lock.
ApiResult<OptimizerDoc> read_optimizer_doc(storage::Connection& conn, std::int64_t project_id);
ApiResult<OptimizerDoc> load_optimizer_doc(Engine& engine, std::int64_t project_id);

// Reads the document, applies `change`, writes it as revision r + 1 and commits, then announces
// the project (`state://changed`). A change that fails rolls back: nothing is written or
// announced. A save that does not land on r + 1 fails with `conflict`.
ApiStatus update_optimizer_doc_with(Engine& engine, std::int64_t project_id,
                                    const std::function<ApiStatus(OptimizerDoc&)>& change);

// The same transaction without the announcement: the commands hand the changed project to the
// dispatcher, which announces it once.
ApiStatus change_optimizer_doc(Engine& engine, std::int64_t project_id,
                               const std::function<ApiStatus(OptimizerDoc&)>& change);

// Starts the project's optimizer over in one transaction: the stored row is deleted, and when the
// document held any link (a text, `allLanguages` or `publish`) a fresh document holding only those
// links is written as revision 1. Nothing is announced.
ApiStatus reset_optimizer_doc(Engine& engine, std::int64_t project_id);

// The same for a change that gives a result: `ApiResult<T>(OptimizerDoc&)` or `ApiStatus(...)`.
template <class F>
auto update_optimizer_doc(Engine& engine, std::int64_t project_id, F&& change)
    -> std::invoke_result_t<F&, OptimizerDoc&> {
    using R = std::invoke_result_t<F&, OptimizerDoc&>;
    using T = typename R::value_type;
    if constexpr (std::is_void_v<T>) {
        return update_optimizer_doc_with(engine, project_id, change);
    } else {
        std::optional<T> out;
        auto status = update_optimizer_doc_with(engine, project_id,
                                                [&](OptimizerDoc& doc) -> ApiStatus {
                                                    R r = change(doc);
                                                    if (!r) return unexpected(std::move(r).error());
                                                    out.emplace(std::move(*r));
                                                    return {};
                                                });
        if (!status) return unexpected(std::move(status).error());
        return std::move(*out);
    }
}

}  // namespace vorlaquin::engine
