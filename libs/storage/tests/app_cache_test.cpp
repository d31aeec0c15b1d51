#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "storage_fixture.hpp"
#include "vorlaquin/storage/app_cache.hpp"

namespace vorlaquin::storage {
namespace {

using testing::at_ms;
using testing::error_text;

CachedAppDetails details(std::string id, std::int64_t fetched_ms = 1000) {
    return {.store = Store::google,
            .app_id = std::move(id),
            .developer = "Dev",
            .icon_url = "https://icon",
            .genre = "Tools",
            .rating = 4.5f,
            .rating_count = 120,
            .installs = 10'000,
            .fetched_at = at_ms(fetched_ms)};
}

CachedAppText text(std::string id, std::string language = "en", std::int64_t fetched_ms = 1000) {
    return {.store = Store::google,
            .app_id = std::move(id),
            .language = std::move(language),
            .name = "Name",
            .short_description = "Short",
            .fetched_at = at_ms(fetched_ms)};
}

// The text of every statement the connection starts, as prepared (placeholders unexpanded).
class StatementLog {
  public:
    explicit StatementLog(Connection& conn) : db_(conn.raw()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::on_statement, this);
    }
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    const std::vector<std::string>& statements() const { return statements_; }

  private:
    static int on_statement(unsigned, void* self, void* stmt, void*) {
        static_cast<StatementLog*>(self)->statements_.emplace_back(
            sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    sqlite3* db_;
    std::vector<std::string> statements_;
};

class AppCache : public ::testing::Test {
  protected:
    void put(const CachedAppDetails& d, const CachedAppText& t) {
        VQ_ASSERT_OK(put_app_details(conn(), d, t));
    }
    std::int64_t count(std::string_view table) {
        return VQ_ASSERT_OK(query_one(conn(), "SELECT COUNT(*) FROM " + std::string(table),
                                      first_column<std::int64_t>));
    }
    Connection& conn() { return db.conn(); }
    testing::MemoryDb db;
};

TEST(AppCacheText, PlaceholdersAndLanguages) {
    EXPECT_EQ(numbered_placeholders(3, 3), "?3, ?4, ?5");
    EXPECT_EQ(numbered_placeholders(1, 4), "?4");
    EXPECT_EQ(numbered_placeholders(0, 1), "");
    EXPECT_EQ(VQ_ASSERT_OK(normalize_language(" EN-us\t")), "en-us");
    EXPECT_EQ(VQ_ASSERT_OK(normalize_language("PT_BR\u00c9")), "pt_br\u00c9");
    EXPECT_EQ(error_text(normalize_language(" \u00a0")), "invalid input: language is required");
}

TEST_F(AppCache, RoundTripsDetailsAndTexts) {
    auto d = details("com.a");
    d.rating = 4.7f;
    d.developer.reset();
    put(d, text("com.a", " EN-us "));
    EXPECT_EQ(VQ_ASSERT_OK(read_app_details(conn(), {"com.a"}, at_ms(0))),
              std::vector<CachedAppDetails>{d});
    const auto texts = VQ_ASSERT_OK(read_app_texts(conn(), {"com.a"}, "en-US", at_ms(0)));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].language, "en-us");
    EXPECT_EQ(texts[0].name, "Name");
    // Every column of an existing row is replaced, a NULL included.
    auto again = details("com.a", 2000);
    again.installs.reset();
    again.rating.reset();
    again.rating_count = 0;
    auto renamed = text("com.a", "en-us", 2000);
    renamed.short_description.reset();
    put(again, renamed);
    EXPECT_EQ(VQ_ASSERT_OK(read_app_details(conn(), {"com.a"}, at_ms(0))),
              std::vector<CachedAppDetails>{again});
    EXPECT_EQ(VQ_ASSERT_OK(read_app_texts(conn(), {"com.a"}, "en-us", at_ms(0))),
              std::vector<CachedAppText>{renamed});
}

TEST_F(AppCache, BadInputWritesNeitherRow) {
    auto blank_id = details("  ");
    auto installs_too_big = details("com.a");
    installs_too_big.installs = std::uint64_t{1} << 63;
    auto count_too_big = details("com.a");
    count_too_big.rating_count = std::uint64_t{1} << 63;
    const std::pair<std::pair<CachedAppDetails, CachedAppText>, std::string> cases[] = {
        {{blank_id, text("com.a")}, "invalid input: app id is required"},
        {{installs_too_big, text("com.a")}, "invalid input: installs out of range"},
        {{count_too_big, text("com.a")}, "invalid input: rating count out of range"},
        {{details("com.a"), text(" ")}, "invalid input: app id is required"},
        {{details("com.a"), text("com.a", "  ")}, "invalid input: language is required"},
    };
    for (const auto& [input, message] : cases) {
        EXPECT_EQ(error_text(put_app_details(conn(), input.first, input.second)), message);
    }
    EXPECT_EQ(count("app_cache"), 0);
    EXPECT_EQ(count("app_cache_text"), 0);
}

TEST_F(AppCache, StoredValuesReadBackAsTheCallerExpects) {
    auto largest = details("max ");  // the trailing blank is kept
    largest.installs = INT64_MAX;
    auto zero = details("zero");
    zero.installs = 0;
    zero.rating_count = 0;
    put(largest, text("max "));
    put(zero, text("zero"));
    auto got = VQ_ASSERT_OK(read_app_details(conn(), {"max ", "zero"}, at_ms(0)));
    std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.app_id < b.app_id; });
    EXPECT_EQ(got, (std::vector<CachedAppDetails>{largest, zero}));
    // Values written by hand outside the repository's own checks.
    VQ_ASSERT_OK(execute(conn(), "PRAGMA ignore_check_constraints = ON"));
    VQ_ASSERT_OK(execute(conn(),
                         "UPDATE app_cache SET rating_count = -5, installs = -1, "
                         "rating = 4 WHERE app_id = 'zero'"));
    const auto odd = VQ_ASSERT_OK(read_app_details(conn(), {"zero"}, at_ms(0)));
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].rating_count, 0u);
    EXPECT_EQ(odd[0].installs, std::nullopt);
    EXPECT_EQ(odd[0].rating, 4.0f);
}

TEST_F(AppCache, ReadsHonourTheAskedFreshnessAndTheStore) {
    put(details("old", 1000), text("old", "en", 1000));
    put(details("edge", 2000), text("edge", "en", 2000));
    auto apple = details("apple");
    apple.store = Store::apple;
    auto apple_text = text("apple");
    apple_text.store = Store::apple;
    put(apple, apple_text);
    auto ids_of = [](const auto& rows) {
        std::vector<std::string> ids;
        for (const auto& r : rows) ids.push_back(r.app_id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const std::vector<std::string> all{"old", "edge", "apple", "missing"};
    const std::pair<std::int64_t, std::vector<std::string>> cases[] = {
        {0, {"edge", "old"}}, {1000, {"edge", "old"}}, {1001, {"edge"}}, {2000, {"edge"}},
        {2001, {}},
    };
    for (const auto& [since, expected] : cases) {
        EXPECT_EQ(ids_of(VQ_ASSERT_OK(read_app_details(conn(), all, at_ms(since)))), expected)
            << since;
        EXPECT_EQ(ids_of(VQ_ASSERT_OK(read_app_texts(conn(), all, "EN", at_ms(since)))), expected)
            << since;
    }
    EXPECT_TRUE(VQ_ASSERT_OK(read_app_texts(conn(), all, "de", at_ms(0))).empty());
    EXPECT_TRUE(VQ_ASSERT_OK(read_app_details(conn(), {}, at_ms(0))).empty());
    EXPECT_EQ(error_text(read_app_texts(conn(), {}, " ", at_ms(0))),
              "invalid input: language is required");
}

TEST_F(AppCache, LongIdListsAreReadInChunksOf400) {
    std::vector<std::string> ids;
    for (int i = 0; i < 401; ++i) ids.push_back("app" + std::to_string(i));
    put(details("app0"), text("app0"));
    put(details("app400"), text("app400"));
    StatementLog log(conn());
    const auto rows = VQ_ASSERT_OK(read_app_details(conn(), ids, at_ms(0)));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].app_id, "app0");
    EXPECT_EQ(rows[1].app_id, "app400");
    ASSERT_EQ(log.statements().size(), 2u);
    const auto placeholders = [](const std::string& sql) {
        return std::count(sql.begin(), sql.end(), '?');
    };
    EXPECT_EQ(placeholders(log.statements()[0]), 402);  // store, time and 400 ids
    EXPECT_EQ(placeholders(log.statements()[1]), 3);
    EXPECT_NE(log.statements()[0].find("?402)"), std::string::npos);
}

TEST_F(AppCache, PruneDeletesRowsFetchedBeforeTheCutoff) {
    put(details("a", 1000), text("a", "en", 1000));
    put(details("b", 3000), text("b", "en", 1000));
    put(details("b", 3000), text("b", "de", 2000));  // the cutoff itself stays
    EXPECT_EQ(VQ_ASSERT_OK(prune_app_cache(conn(), at_ms(2000))), 3);
    EXPECT_EQ(count("app_cache"), 1);
    EXPECT_EQ(VQ_ASSERT_OK(read_app_texts(conn(), {"b"}, "de", at_ms(0))).size(), 1u);
    EXPECT_EQ(VQ_ASSERT_OK(prune_app_cache(conn(), at_ms(2000))), 0);
}

}  // namespace
}  // namespace vorlaquin::storage
