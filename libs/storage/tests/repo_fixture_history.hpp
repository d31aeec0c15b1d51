// A migrated in-memory database holding two projects (ids 1 and 2) and, in project 1, keywords 10
// and 11, for the history and market repository tests.
#pragma once

#include <gtest/gtest.h>

#include "storage_fixture.hpp"

namespace vorlaquin::storage::testing {

class HistoryRepoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(conn().execute_batch(
            "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
            "updated_at) VALUES (1, 'apple', '1', 'mine', 'A', 'us', 0, 0), "
            "(2, 'google', 'b.app', 'competitor', 'B', 'de', 0, 0);"
            "INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
            "VALUES (10, 1, 'photo', 'manual', 'idea', 0, 0), "
            "(11, 1, 'video', 'manual', 'idea', 0, 0)"));
    }
    Connection& conn() { return db.conn(); }
    // The number of rows `sql` (a SELECT COUNT(*)) counts.
    std::int64_t count(std::string_view sql) {
        return VQ_ASSERT_OK(query_one(conn(), sql, first_column<std::int64_t>));
    }

    MemoryDb db;
};

}  // namespace vorlaquin::storage::testing
