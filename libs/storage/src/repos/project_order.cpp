#include "vorlaquin/storage/project_order.hpp"

#include <algorithm>
#include <vector>

#include "vorlaquin/storage/db_handle.hpp"

namespace vorlaquin::storage {
namespace {

constexpr std::string_view siblings_sql =
    "SELECT id FROM projects WHERE folder_id IS ?1 AND id <> ?2 ORDER BY position, id";
constexpr std::string_view set_folder_sql =
    "UPDATE projects SET folder_id = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view set_position_sql = "UPDATE projects SET position = ?2 WHERE id = ?1";

}  // namespace

StorageResult<ProjectRow> move_project_row(Connection& conn, std::int64_t project_id,
                                           std::optional<std::int64_t> folder,
                                           std::optional<std::int64_t> before, UtcTime now) {
    VQ_TRY(read_project(conn, project_id));
    VQ_TRY(run_atomic(conn, [&](Connection& c) -> Status {
        auto order =
            VQ_TRY(query_list(c, siblings_sql, first_column<std::int64_t>, folder, project_id));
        auto place = before ? std::find(order.begin(), order.end(), *before) : order.end();
        order.insert(place, project_id);
        VQ_TRY(execute(c, set_folder_sql, project_id, folder, now));
        for (std::size_t i = 0; i < order.size(); ++i) {
            VQ_TRY(execute_cached(c, set_position_sql, order[i], static_cast<std::int64_t>(i)));
        }
        return {};
    }));
    return read_project(conn, project_id);
}

}  // namespace vorlaquin::storage
