// The hand-made audit tuning of the audit tests (data/audit_v2.json inside the minimal scoring
// tables) and small builders of search results.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "vorlaquin/base/app_summary.hpp"
#include "vorlaquin/rules/scoring_tables.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::rules::testing {

inline std::string read_test_file(const std::string& name) {
    return testkit::read_source_file("libs/rules/tests/data/" + name);
}

// The minimal scoring tables with `audit_v2` (JSON text) as their audit tuning.
inline std::string tables_text(const std::string& audit_v2) {
    std::string text = read_test_file("scoring_tables_minimal.json");
    text.insert(text.rfind('}'), ", \"audit_v2\": " + audit_v2);
    return text;
}

// Loads the tables (which installs the generic words "app" and "best") and returns the tuning.
inline AuditTables audit_tables() {
    auto loaded = load_scoring_tables(tables_text(read_test_file("audit_v2.json")));
    EXPECT_TRUE(loaded.has_value());
    return loaded.has_value() && (*loaded)->audit_v2 ? *(*loaded)->audit_v2 : AuditTables{};
}

inline AppSummary app(std::string id, std::string name, std::string developer,
                      std::uint64_t ratings) {
    AppSummary a;
    a.id = std::move(id);
    a.name = std::move(name);
    a.developer = std::move(developer);
    a.rating_count = ratings;
    return a;
}

}  // namespace vorlaquin::rules::testing
