#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine_fixture.hpp"
#include "vorlaquin/engine/projects/listing_changes.hpp"
#include "vorlaquin/storage/listing_changes.hpp"

namespace vorlaquin::engine {
namespace {

class ListingChangesHost final : public HostServices {
  public:
    UpdateStatus current_update_status() override { return {}; }
    ApiResult<UpdateStatus> check_updates() override { return UpdateStatus{}; }
    ApiStatus install_update() override { return {}; }
    ApiStatus send_feedback(FeedbackReport) override { return {}; }
    void notify(const std::string& title, const std::string& body) override {
        notes.emplace_back(title, body);
    }
    std::vector<std::pair<std::string, std::string>> notes;
};

rules::Listing changes_listing(std::optional<std::string> title,
                               std::optional<std::string> subtitle) {
    rules::Listing l;
    l.locale = "en-US";
    l.title = std::move(title);
    l.subtitle = std::move(subtitle);
    return l;
}

class ListingChangesTest : public testing::EngineFixture {
  protected:
    void configure(EngineConfig& config) override { config.host = host_; }

    storage::ProjectRow rival(storage::ProjectKind kind = storage::ProjectKind::competitor) {
        return db([&](storage::Connection& conn) {
            auto row = storage::new_project_row(Store::apple, kind, "Rival", "us");
            row.store_app_id = std::to_string(++next_app_);
            return storage::insert_project(conn, row, clock_->now());
        });
    }

    std::vector<storage::ListingChange> rows() {
        return db([](storage::Connection& conn) {
            return storage::list_recent_listing_changes(conn, 100);
        });
    }

    int next_app_ = 50;
    std::shared_ptr<ListingChangesHost> host_ = std::make_shared<ListingChangesHost>();
};

TEST_F(ListingChangesTest, RecordsNewNamesAndSubtitlesOnly) {
    struct Case {
        const char* name;
        rules::Listing before;
        rules::Listing after;
        std::vector<std::string> fields;  // rows written, in order
        std::optional<std::pair<std::string, std::string>> note;
    };
    const Case cases[] = {
        {"trailing space", changes_listing("Notes", "Sub"), changes_listing("Notes ", "Sub"), {},
         std::nullopt},
        {"title only", changes_listing("Notes", "Sub"), changes_listing("Notes Pro", "Sub"),
         {"title"}, std::pair{"Rival changed its name", "Notes Pro"}},
        {"both", changes_listing("Notes", "Sub"), changes_listing("Memo", "Write fast"),
         {"title", "subtitle"},
         std::pair{"Rival changed its name and subtitle", "Memo \u00b7 Write fast"}},
        {"new subtitle", changes_listing("Notes", std::nullopt), changes_listing("Notes", "New"),
         {"subtitle"}, std::pair{"Rival changed its subtitle", "New"}},
        {"removed subtitle", changes_listing("Notes", "Sub"), changes_listing("Notes", "  "), {},
         std::nullopt},
        {"case", changes_listing("notes", std::nullopt), changes_listing("Notes", std::nullopt),
         {"title"}, std::pair{"Rival changed its name", "Notes"}},
    };
    const auto project = rival();
    for (const auto& c : cases) {
        db([](storage::Connection& conn) { return conn.execute_batch("DELETE FROM listing_changes"); });
        host_->notes.clear();
        auto events = engine_->subscribe();
        ASSERT_TRUE(log_listing_changes(*engine_, project, c.before, c.after)) << c.name;
        const auto written = rows();
        std::vector<std::string> fields;
        // Newest first with the higher id first: reverse to get writing order.
        for (auto it = written.rbegin(); it != written.rend(); ++it) fields.push_back(it->field);
        EXPECT_EQ(fields, c.fields) << c.name;
        if (c.note) {
            ASSERT_EQ(host_->notes.size(), 1U) << c.name;
            EXPECT_EQ(host_->notes[0], *c.note) << c.name;
            auto got = events.try_recv();
            ASSERT_TRUE(std::holds_alternative<EngineEvent>(got.value)) << c.name;
            EXPECT_EQ(std::get<StateChanged>(std::get<EngineEvent>(got.value)),
                      (StateChanged{std::vector<std::int64_t>{project.id}}));
        } else {
            EXPECT_TRUE(host_->notes.empty()) << c.name;
        }
    }
    // The old value is trimmed, and NULL when there was none.
    db([](storage::Connection& conn) { return conn.execute_batch("DELETE FROM listing_changes"); });
    ASSERT_TRUE(log_listing_changes(*engine_, project, changes_listing(" Old ", std::nullopt),
                                    changes_listing(" New ", "S")));
    const auto written = rows();
    ASSERT_EQ(written.size(), 2U);
    EXPECT_EQ(written[1].old_value, "Old");
    EXPECT_EQ(written[1].new_value, "New");
    EXPECT_EQ(written[0].old_value, std::nullopt);
}

TEST_F(ListingChangesTest, OwnAppsFirstReadsAndSwitchedOffNotificationsRecordNoNote) {
    const auto mine = rival(storage::ProjectKind::mine);
    ASSERT_TRUE(log_listing_changes(*engine_, mine, changes_listing("A", "B"),
                                    changes_listing("C", "D")));
    const auto project = rival();
    ASSERT_TRUE(log_listing_changes(*engine_, project, std::nullopt, changes_listing("C", "D")));
    EXPECT_TRUE(rows().empty());

    save_settings({{"alerts", {{"osNotifications", false}}}});
    ASSERT_TRUE(log_listing_changes(*engine_, project, changes_listing("A", "B"),
                                    changes_listing("C", "B")));
    EXPECT_EQ(rows().size(), 1U);
    EXPECT_TRUE(host_->notes.empty());
}

TEST_F(ListingChangesTest, ViewShowsTheNewestFiftyWithNamesAndReadState) {
    EXPECT_TRUE(listing_changes_view(*engine_)->empty());
    const auto project = rival();
    db([&](storage::Connection& conn) -> storage::Status {
        for (int i = 0; i < 60; ++i) {
            // Two changes per millisecond: the higher id first.
            VQ_TRY(storage::insert_listing_change(
                conn, project.id, "en-US", i % 2 ? "subtitle" : "title",
                i == 59 ? std::nullopt : std::optional<std::string>("old"), "new " + std::to_string(i),
                clock_->now() + std::chrono::milliseconds(i / 2)));
        }
        return {};
    });
    auto view = listing_changes_view(*engine_);
    ASSERT_TRUE(view) << view.error().message;
    ASSERT_EQ(view->size(), 50U);
    EXPECT_EQ((*view)[0].to, "new 59");
    EXPECT_EQ((*view)[1].to, "new 58");
    EXPECT_EQ((*view)[0].from, std::nullopt);
    EXPECT_EQ((*view)[0].app_name, "Rival");
    EXPECT_FALSE((*view)[0].read);
    EXPECT_EQ(listing_change_json((*view)[0]).dump(),
              nlohmann::ordered_json({{"id", (*view)[0].id},
                                      {"projectId", std::to_string(project.id)},
                                      {"appName", "Rival"},
                                      {"locale", "en-US"},
                                      {"field", "subtitle"},
                                      {"from", nullptr},
                                      {"to", "new 59"},
                                      {"at", (*view)[0].at},
                                      {"read", false}})
                  .dump());

    db([&](storage::Connection& conn) {
        return storage::mark_listing_changes_seen(conn, clock_->now());
    });
    db([&](storage::Connection& conn) -> storage::Status {
        VQ_TRY(storage::insert_listing_change(conn, project.id, "en-US", "title", "a", "b",
                                              clock_->now() + std::chrono::hours(1)));
        return {};
    });
    view = listing_changes_view(*engine_);
    ASSERT_TRUE(view);
    EXPECT_FALSE((*view)[0].read);
    for (std::size_t i = 1; i < view->size(); ++i) EXPECT_TRUE((*view)[i].read);
}

}  // namespace
}  // namespace vorlaquin::engine
