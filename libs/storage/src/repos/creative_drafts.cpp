#include "vorlaquin/storage/creative_drafts.hpp"

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::storage {

StorageResult<std::optional<Json>> read_creative_draft(Connection& conn, std::int64_t project_id) {
    return query_optional(conn, "SELECT draft FROM creative_drafts WHERE project_id = ?1",
                          first_column<Json>, project_id);
}

Status upsert_creative_draft(Connection& conn, std::int64_t project_id, const Json& draft,
                             UtcTime updated_at) {
    VQ_TRY(
        execute(conn,
                "INSERT INTO creative_drafts (project_id, draft, updated_at) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (project_id) DO UPDATE SET draft = excluded.draft, "
                "updated_at = excluded.updated_at",
                project_id, draft, updated_at));
    return {};
}

}  // namespace vorlaquin::storage
