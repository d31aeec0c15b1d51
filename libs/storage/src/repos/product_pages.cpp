#include "vorlaquin/storage/product_pages.hpp"

#include "vorlaquin/base/json.hpp"

namespace vorlaquin::storage {

Status save_product_pages(Connection& conn, std::int64_t project_id, const Json& state,
                          UtcTime now) {
    VQ_TRY(execute(conn,
                   "INSERT INTO product_pages (project_id, state, updated_at) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (project_id) DO UPDATE SET state = excluded.state, "
                   "updated_at = excluded.updated_at",
                   project_id, state, now));
    return {};
}

StorageResult<std::optional<std::string>> read_product_pages(Connection& conn,
                                                             std::int64_t project_id) {
    return query_optional(conn, "SELECT state FROM product_pages WHERE project_id = ?1",
                          first_column<std::string>, project_id);
}

}  // namespace vorlaquin::storage
