// Projects and their markets: one tracked app in one store (the owner's, a rival's, or an app idea
// without a listing) and the ordered list of countries it follows.
//
// Every operation takes the connection the caller holds (the writer, under the engine's lock) and
// returns a StorageError on failure: InvalidInput for bad arguments (before any write), NotFound
// "project {id} not found" for a missing id, and a constraint `Database` error for a duplicate
// store app id or a dangling folder or account id. Times come from the caller; nothing reads the
// clock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorlaquin/storage/connection.hpp"
#include "vorlaquin/storage/values.hpp"

namespace vorlaquin::storage {

enum class ProjectKind { mine, competitor, brainstorm };
enum class CheckSchedule { inherit, off, daily, weekly, biweekly, monthly };

template <>
struct EnumText<ProjectKind> {
    static constexpr std::array<std::string_view, 3> words{"mine", "competitor", "brainstorm"};
    static constexpr std::string_view unknown = "unknown ProjectKind value '{}'";
};
template <>
struct EnumText<CheckSchedule> {
    static constexpr std::array<std::string_view, 6> words{"inherit", "off",      "daily",
                                                           "weekly",  "biweekly", "monthly"};
    static constexpr std::string_view unknown = "unknown CheckSchedule value '{}'";
};

struct ProjectRow {
    std::int64_t id = 0;
    Store store = Store::apple;
    std::optional<std::string> store_app_id;  // none exactly for a brainstorm project
    ProjectKind kind = ProjectKind::mine;
    std::string name;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    std::optional<std::string> store_url;
    std::optional<std::string> genre;
    std::optional<std::string> brief;  // at most 4000 characters
    std::optional<std::string> tagline;
    std::string main_country;
    CheckSchedule auto_check = CheckSchedule::inherit;
    std::optional<std::int64_t> console_account_id;
    std::optional<std::int64_t> folder_id;
    std::int64_t position = 0;
    std::optional<UtcTime> last_checked_at;
    UtcTime created_at;
    UtcTime updated_at;

    bool operator==(const ProjectRow&) const = default;
};

// The columns every projects select reads, in `ProjectRow` order.
inline constexpr std::string_view project_columns =
    "id, store, store_app_id, kind, name, developer, icon_url, store_url, genre, brief, tagline, "
    "main_country, auto_check, console_account_id, folder_id, position, last_checked_at, "
    "created_at, updated_at";

StorageResult<ProjectRow> project_from_row(const Row& row, int first = 0);

struct NewProject {
    Store store = Store::apple;
    std::optional<std::string> store_app_id;
    ProjectKind kind = ProjectKind::mine;
    std::string name;
    std::optional<std::string> developer;
    std::optional<std::string> icon_url;
    std::optional<std::string> store_url;
    std::optional<std::string> genre;
    std::optional<std::string> brief;
    std::optional<std::string> tagline;
    std::string main_country;
    std::optional<std::int64_t> console_account_id;
    std::optional<std::int64_t> folder_id;

    bool operator==(const NewProject&) const = default;
};

// The four values copied unchanged, every optional field empty. Cannot fail.
NewProject new_project_row(Store store, ProjectKind kind, std::string name,
                           std::string main_country);

// One field of a patch: leave the stored value, clear it (NULL), or set a new one.
template <class T>
struct Edit {
    enum class Op { leave, clear, set };
    Op op = Op::leave;
    T value{};

    static Edit leave() { return {}; }
    static Edit clear() { return {Op::clear, T{}}; }
    static Edit set(T v) { return {Op::set, std::move(v)}; }

    std::optional<T> apply(const std::optional<T>& stored) const {
        if (op == Op::leave) return stored;
        if (op == Op::clear) return std::nullopt;
        return value;
    }
};

struct ProjectPatch {
    std::optional<std::string> name;  // none: leave
    Edit<std::string> developer;
    Edit<std::string> icon_url;
    Edit<std::string> store_url;
    Edit<std::string> genre;
    Edit<std::string> brief;
    Edit<std::string> tagline;
    std::optional<std::string> main_country;
    std::optional<CheckSchedule> auto_check;
    Edit<std::int64_t> console_account_id;
    std::optional<ProjectKind> kind;
};

StorageResult<std::optional<ProjectRow>> find_project_by_app(Connection& conn, Store store,
                                                             std::string_view store_app_id);
StorageResult<ProjectRow> read_project(Connection& conn, std::int64_t id);
// Projects outside any folder first, then by folder id; inside each group by position, then id.
StorageResult<std::vector<ProjectRow>> list_projects(Connection& conn);
// Validates (name, main country, brief, kind vs. app id), inserts last in its folder, reads back.
StorageResult<ProjectRow> insert_project(Connection& conn, const NewProject& project, UtcTime now);
StorageResult<ProjectRow> update_project_row(Connection& conn, std::int64_t id,
                                             const ProjectPatch& patch, UtcTime now);
Status delete_project(Connection& conn, std::int64_t id);
// Turns an app idea into a released app of kind mine or competitor.
StorageResult<ProjectRow> link_project_app(Connection& conn, std::int64_t id,
                                           std::string_view store_app_id, ProjectKind kind,
                                           UtcTime now);
Status set_project_checked_at(Connection& conn, std::int64_t id, UtcTime at);

// Country codes in market order; empty for an unknown project.
StorageResult<std::vector<std::string>> list_project_markets(Connection& conn,
                                                             std::int64_t project_id);
// Validates and de-duplicates the codes (first occurrence wins), then replaces the markets
// atomically; gives the list as stored. On failure the former markets stay.
StorageResult<std::vector<std::string>> replace_project_markets(
    Connection& conn, std::int64_t project_id, const std::vector<std::string>& countries);

}  // namespace vorlaquin::storage
