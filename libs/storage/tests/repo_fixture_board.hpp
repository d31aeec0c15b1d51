// Rows shared by the market repository tests: two App Store projects and one Google Play project
// with their markets and a few keywords, inserted through plain SQL so each test sees the table it
// exercises in isolation.
#pragma once

#include <string_view>

#include "storage_fixture.hpp"

namespace vorlaquin::storage::testing {

// Projects: 1 apple mine "me" (markets us, de), 2 apple competitor "rival" (us),
// 3 google mine "com.me" (us), 4 apple brainstorm, 5 google competitor "com.rival",
// 6 google brainstorm. Keywords of project 1: 10 "photo", 11 "hidden" (hidden), 12 "video".
inline constexpr std::string_view market_rows = R"sql(
INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, updated_at)
VALUES (1, 'apple', 'me', 'mine', 'Me', 'us', 0, 0),
       (2, 'apple', 'rival', 'competitor', 'Rival', 'us', 0, 0),
       (3, 'google', 'com.me', 'mine', 'Me on Play', 'us', 0, 0),
       (5, 'google', 'com.rival', 'competitor', 'Rival on Play', 'us', 0, 0);
INSERT INTO projects (id, store, kind, name, main_country, created_at, updated_at)
VALUES (4, 'apple', 'brainstorm', 'Idea', 'us', 0, 0),
       (6, 'google', 'brainstorm', 'Play idea', 'us', 0, 0);
INSERT INTO project_markets VALUES (1, 'us', 0), (1, 'de', 1), (2, 'us', 0), (3, 'us', 0);
INSERT INTO keywords (id, project_id, label, source, section, hidden, created_at, updated_at)
VALUES (10, 1, 'photo', 'manual', 'idea', 0, 0, 0), (11, 1, 'hidden', 'manual', 'idea', 1, 0, 0),
       (12, 1, 'video', 'manual', 'idea', 0, 0, 0);
)sql";

// A migrated in-memory database holding `market_rows`.
class MarketDb : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(conn().execute_batch(market_rows)); }
    Connection& conn() { return db.conn(); }
    MemoryDb db;
};

}  // namespace vorlaquin::storage::testing
