#include "vorlaquin/engine/optimizer/document.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/engine/engine.hpp"
#include "vorlaquin/engine/jobs.hpp"
#include "vorlaquin/storage/optimizer_state.hpp"
#include "vorlaquin/storage/projects.hpp"

namespace vorlaquin::engine {

namespace {

constexpr std::string_view kOptimizerLog = "engine::optimizer";

// The document as read, and the stored row when its text did not decode (it was replaced by the
// fresh document and is kept aside before an update writes over it).
struct ReadDoc {
    OptimizerDoc doc;
    std::uint64_t revision = 0;  // of the stored row; 0 without one
    std::optional<storage::OptimizerStateRow> unreadable;
};

ApiResult<ReadDoc> read_doc(storage::Connection& conn, std::int64_t project_id) {
    auto project = storage::read_project(conn, project_id);
    if (!project) return unexpected(storage_error_to_api(std::move(project).error()));
    auto row = storage::read_optimizer_state(conn, project_id);
    if (!row) return unexpected(storage_error_to_api(std::move(row).error()));
    if (!*row) return ReadDoc{fresh_optimizer_doc(project_id, project->store), 0, std::nullopt};

    const storage::OptimizerStateRow& stored = **row;
    // Parsed straight into the readers' tree; the record readers take the last of a repeated key.
    auto tree = wire::parse_value(stored.state);
    if (!tree) {
        // The storage reader checks the text; a failure here is a broken invariant.
        return unexpected(api_error(codes::storage_error, tree.error()));
    }
    auto doc = wire::decode<OptimizerDoc>(*tree);
    if (doc) return ReadDoc{std::move(*doc), stored.revision, std::nullopt};
    const std::string problem = std::move(doc).error().message;
    log_event(LogLevel::warn, kOptimizerLog,
              "unreadable optimizer document; reading it as a fresh one",
              {{"project", std::to_string(project_id)},
               {"revision", std::to_string(stored.revision)},
               {"error", problem}});
    return ReadDoc{fresh_optimizer_doc(project_id, project->store), stored.revision, stored};
}

// Writes the unreadable text next to the database, readable by the owner only.
ApiStatus back_up_unreadable(const Engine& engine, const storage::OptimizerStateRow& row) {
    const std::filesystem::path path =
        engine.data_dir / ("optimizer-backup-" + std::to_string(row.project_id) + "-" +
                           std::to_string(row.revision) + ".json");
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return unexpected(api_error(codes::storage_error, "could not back up the optimizer document: " +
                                                              std::string(std::strerror(errno))));
    }
    int err = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    std::string_view rest = row.state;
    while (err == 0 && !rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
        } else {
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        return unexpected(api_error(codes::storage_error, "could not back up the optimizer document: " +
                                                              std::string(std::strerror(err))));
    }
    log_event(LogLevel::warn, kOptimizerLog, "kept the unreadable optimizer document",
              {{"project", std::to_string(row.project_id)}, {"path", path.string()}});
    return {};
}

ApiStatus update_locked(Engine& engine, storage::Connection& conn, std::int64_t project_id,
                        UtcTime now, const std::function<ApiStatus(OptimizerDoc&)>& change) {
    ReadDoc read = VQ_TRY(read_doc(conn, project_id));
    VQ_TRY(change(read.doc));
    const nlohmann::json value = optimizer_doc_to_value(read.doc);
    const std::uint64_t expected = read.revision + 1;
    if (read.unreadable) VQ_TRY(back_up_unreadable(engine, *read.unreadable));
    auto saved = storage::save_optimizer_state(conn, project_id, value, now);
    if (!saved) return unexpected(storage_error_to_api(std::move(saved).error()));
    if (saved->revision != expected) {
        return unexpected(api_error(codes::conflict,
                                    "the optimizer document changed while it was being saved"));
    }
    return {};
}

}  // namespace

ApiResult<OptimizerDoc> read_optimizer_doc(storage::Connection& conn, std::int64_t project_id) {
    ReadDoc read = VQ_TRY(read_doc(conn, project_id));
    return std::move(read.doc);
}

ApiResult<OptimizerDoc> load_optimizer_doc(Engine& engine, std::int64_t project_id) {
    auto guard = engine.db.writer->lock();
    if (!guard) return unexpected(storage_error_to_api(std::move(guard).error()));
    return read_optimizer_doc(**guard, project_id);
}

namespace {

// Runs `work` under the database lock inside BEGIN ... COMMIT; a failing step rolls back.
ApiStatus in_doc_transaction(Engine& engine,
                             const std::function<ApiStatus(storage::Connection&)>& work) {
    auto guard = engine.db.writer->lock();
    if (!guard) return unexpected(storage_error_to_api(std::move(guard).error()));
    storage::Connection& conn = **guard;
    if (auto begun = conn.execute_batch("BEGIN"); !begun) {
        return unexpected(storage_error_to_api(std::move(begun).error()));
    }
    ApiStatus done = work(conn);
    if (done) {
        if (auto committed = conn.execute_batch("COMMIT"); !committed) {
            done = unexpected(storage_error_to_api(std::move(committed).error()));
        }
    }
    if (!done && conn.in_transaction()) (void)conn.execute_batch("ROLLBACK");
    return done;
}

bool holds_links(const ListingLinks& links) {
    return links.whats_new || links.marketing_url || links.support_url || links.privacy_url ||
           links.contact_email || links.all_languages || links.publish;
}

}  // namespace

ApiStatus change_optimizer_doc(Engine& engine, std::int64_t project_id,
                               const std::function<ApiStatus(OptimizerDoc&)>& change) {
    const UtcTime now = engine.clock().now();
    return in_doc_transaction(engine, [&](storage::Connection& conn) {
        return update_locked(engine, conn, project_id, now, change);
    });
}

ApiStatus update_optimizer_doc_with(Engine& engine, std::int64_t project_id,
                                    const std::function<ApiStatus(OptimizerDoc&)>& change) {
    VQ_TRY(change_optimizer_doc(engine, project_id, change));
    publish_state_changed(engine, {project_id});
    return {};
}

ApiStatus reset_optimizer_doc(Engine& engine, std::int64_t project_id) {
    const UtcTime now = engine.clock().now();
    return in_doc_transaction(engine, [&](storage::Connection& conn) -> ApiStatus {
        ReadDoc read = VQ_TRY(read_doc(conn, project_id));
        const ListingLinks kept = std::move(read.doc.state.links);
        if (auto deleted = storage::delete_optimizer_state(conn, project_id); !deleted) {
            return unexpected(storage_error_to_api(std::move(deleted).error()));
        }
        if (!holds_links(kept)) return {};
        return update_locked(engine, conn, project_id, now, [&](OptimizerDoc& doc) -> ApiStatus {
            doc.state.links = kept;
            return {};
        });
    });
}

}  // namespace vorlaquin::engine
