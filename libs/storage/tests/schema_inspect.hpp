// Reads a database's schema back in a compact, comparable form, so tests can hold it against the
// table and index definitions written out by hand.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vorlaquin/storage/connection.hpp"

namespace vorlaquin::storage::testing {

// Columns per table, each as "name TYPE[ NN][ =default][ PK]".
inline std::map<std::string, std::vector<std::string>> actual_tables(Connection& conn) {
    auto names = *query_list(conn,
                             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                             "LIKE 'sqlite_%' ORDER BY name",
                             first_column<std::string>);
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& table : names) {
        out[table] = *query_list(
            conn,
            "SELECT name || ' ' || type || CASE WHEN \"notnull\" THEN ' NN' ELSE '' END || "
            "CASE WHEN dflt_value IS NULL THEN '' ELSE ' =' || dflt_value END || "
            "CASE WHEN pk > 0 THEN ' PK' ELSE '' END FROM pragma_table_info(?1) ORDER BY cid",
            first_column<std::string>, table);
    }
    return out;
}

// Named indexes as "table(columns)[ UNIQUE][ PARTIAL]" (SQLite's automatic indexes left out).
inline std::map<std::string, std::string> actual_indexes(Connection& conn) {
    auto rows = *query_list(
        conn,
        "SELECT m.name, m.tbl_name || '(' || (SELECT group_concat(name, ',') FROM (SELECT name "
        "FROM pragma_index_info(m.name) ORDER BY seqno)) || ')' || CASE WHEN l.\"unique\" THEN "
        "' UNIQUE' ELSE '' END || CASE WHEN l.partial THEN ' PARTIAL' ELSE '' END FROM "
        "sqlite_master m JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name WHERE m.type = "
        "'index' AND m.sql IS NOT NULL",
        [](const Row& r) -> StorageResult<std::pair<std::string, std::string>> {
            std::pair<std::string, std::string> p;
            VQ_TRY(r.read(0, p.first, p.second));
            return p;
        });
    return {rows.begin(), rows.end()};
}

}  // namespace vorlaquin::storage::testing
