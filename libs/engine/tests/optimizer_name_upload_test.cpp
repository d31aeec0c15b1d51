#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "consoles_test_support.hpp"
#include "vorlaquin/engine/commands/optimizer.hpp"
#include "vorlaquin/engine/job_ctx.hpp"
#include "vorlaquin/engine/optimizer/document.hpp"
#include "vorlaquin/engine/optimizer/field_edits.hpp"
#include "vorlaquin/engine/optimizer/name_upload.hpp"
#include "vorlaquin/storage/change_events.hpp"
#include "vorlaquin/storage/listings.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

const std::string kRenameInfos = "/v1/apps/123/appInfos";
const std::string kRenameLocalizations = "/v1/appInfos/ai1/appInfoLocalizations";
const std::string kRenameExisting = "/v1/appInfoLocalizations/loc1";

class NameUploadTest : public testing::ConsolesFixture {
  protected:
    void SetUp() override {
        ConsolesFixture::SetUp();
        const AppleSecret secret{testing::kConsoleIssuer, testing::kConsoleKeyId,
                                 testing::console_asc_pem()};
        const auto account = add_account(Store::apple, "ASC", testing::kConsoleIssuer, "asc.key",
                                         write_apple_secret_json(secret));
        project_ = add_app(Store::apple, "123", storage::ProjectKind::mine, account);
        ASSERT_TRUE(change_optimizer_doc(*engine_, project_, [](OptimizerDoc& doc) -> ApiStatus {
            doc.state.main_locale = "en-US";
            ListingOption option;
            option.id = "opt-1";
            option.listing = {"en-US", "Taken", "Jot it down"};
            doc.state.options = {option};
            doc.state.chosen_option_id = "opt-1";
            doc.state.renames = {NameRename{"en-US", "Taken", std::nullopt, {"Taken"}, {}, "taken"}};
            return {};
        }));
        asc_.set_default("GET", kRenameInfos, testkit::fake_json(R"({"data":[
            {"type":"appInfos","id":"ai0","attributes":{"state":"READY_FOR_DISTRIBUTION"}},
            {"type":"appInfos","id":"ai1","attributes":{"state":"PREPARE_FOR_SUBMISSION"}}]})"));
    }
    void store_listing(const std::string& title) {
        db([&](storage::Connection& conn) {
            return storage::upsert_listing(conn, project_,
                                           storage::ListingCopy{"en-US", title, "Old sub"},
                                           storage::ListingSource::public_page, clock_->now());
        });
    }
    void localization_exists() {
        asc_.set_default("GET", kRenameLocalizations, testkit::fake_json(R"({"data":[
            {"type":"appInfoLocalizations","id":"loc1","attributes":{"locale":"en-US","name":"Taken"}}]})"));
    }
    ApiStatus upload(const std::string& locale, const std::string& name) {
        JobContext ctx(*engine_, std::nullopt, std::stop_token{}, project_);
        return run_name_upload(ctx, tasks::NameUpload{project_, locale, name});
    }
    OptimizerDoc doc() { return *load_optimizer_doc(*engine_, project_); }
    std::vector<storage::ChangeEventRow> changes() {
        return db([&](storage::Connection& conn) {
            return storage::list_change_events(conn, project_);
        });
    }

    std::int64_t project_ = 0;
};

TEST_F(NameUploadTest, TheReplacementNameIsCheckedFirst) {
    const std::vector<NameRename> renames{NameRename{"en-US", "Taken"}};
    struct Case {
        std::string locale;
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"de-DE", "Foo", "no taken name to replace in de-DE"},
        {"EN-us", " \t ", "the name is empty"},
        {"en-US", std::string(31, 'x'), "the name is over 30 characters"},
        {"en-US", std::string(29, 'x') + "e\u0301", "the name is over 30 characters"},
    };
    for (const Case& c : cases) {
        const auto got = check_replacement_name(renames, c.locale, c.name);
        ASSERT_FALSE(got) << c.name;
        EXPECT_EQ(got.error(), api_error(codes::invalid_input, c.message));
    }
    const auto ok = check_replacement_name(renames, "EN-us", "  " + std::string(29, 'x') + "\u00e9 ");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->rename.locale, "en-US");
    EXPECT_EQ(ok->name, std::string(29, 'x') + "\u00e9");

    const auto play = add_app(Store::google, "com.x");
    const auto refused = check_name_upload(*engine_, play, Store::google, "en-US", "Foo");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "only App Store Connect refuses taken names");
}

TEST_F(NameUploadTest, AnExistingLocalizationGetsTheNameOnlyAndTheOutcomeIsRecorded) {
    store_listing("Taken");
    localization_exists();
    asc_.set_default("PATCH", kRenameExisting, testkit::fake_json(R"({"data":
        {"type":"appInfoLocalizations","id":"loc1","attributes":{"locale":"en-US","name":"Foo"}}})"));
    ASSERT_TRUE(change_optimizer_doc(*engine_, project_, [](OptimizerDoc& d) -> ApiStatus {
        d.state.links.privacy_url = "https://p.example";
        d.state.links.publish = true;
        return {};
    }));

    const auto done = upload("EN-us", " Foo ");
    ASSERT_TRUE(done) << done.error().message;
    const auto sent = asc_.requests_to(kRenameExisting);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body)["data"]["attributes"],
              nlohmann::json({{"name", "Foo"}}));

    const OptimizerDoc d = doc();
    EXPECT_EQ(d.state.renames[0].to, "Foo");
    EXPECT_EQ(d.state.renames[0].note, "uploaded the name you chose");
    EXPECT_EQ(field_text_for_locale(d, "en-US", ListingField::title), "Foo");
    ASSERT_EQ(d.state.history.undo.size(), 1u);
    EXPECT_EQ(d.state.history.undo[0].label, "Name uploaded");
    EXPECT_EQ(d.state.history.undo[0].edits[0].before, "Taken");

    const auto row = db([&](storage::Connection& conn) {
        return storage::read_listing(conn, project_, "en-US");
    });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title, "Foo");
    EXPECT_EQ(row->source, storage::ListingSource::console);
    const auto events = changes();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, storage::ChangeKind::publish);
    ASSERT_EQ(events[0].fields.size(), 1u);
    EXPECT_EQ(events[0].fields[0].field, ListingField::title);
    EXPECT_EQ(events[0].fields[0].new_value, "Foo");
}

TEST_F(NameUploadTest, ANameTakenTooIsAConflictThatOnlyGrowsTheTriedList) {
    store_listing("Taken");
    localization_exists();
    asc_.set_default("PATCH", kRenameExisting, testkit::fake_json(R"({"errors":[{"status":"409",
        "code":"ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE","detail":"in use",
        "source":{"pointer":"/data/attributes/name"}}]})", 409));

    const auto got = upload("EN-us", "Foo");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), api_error(codes::conflict, "Another app already uses \u201cFoo\u201d in "
                                                      "EN-us. Pick another name."));
    const OptimizerDoc d = doc();
    EXPECT_EQ(d.state.renames[0].tried, (std::vector<std::string>{"Taken", "Foo"}));
    EXPECT_EQ(d.state.renames[0].note, "\u201cFoo\u201d is taken too; pick another name");
    EXPECT_FALSE(d.state.renames[0].to);
    EXPECT_EQ(field_text_for_locale(d, "en-US", ListingField::title), "Taken");
    EXPECT_TRUE(d.state.history.undo.empty());
    EXPECT_TRUE(changes().empty());
}

TEST_F(NameUploadTest, AMissingLocalizationIsCreatedWithSubtitleAndPrivacyLink) {
    asc_.set_default("GET", kRenameLocalizations, testkit::fake_json(R"({"data":[]})"));
    asc_.set_default("POST", "/v1/appInfoLocalizations", testkit::fake_json(R"({"data":
        {"type":"appInfoLocalizations","id":"loc2","attributes":{"locale":"en-US","name":"Foo"}}})", 201));
    ASSERT_TRUE(change_optimizer_doc(*engine_, project_, [](OptimizerDoc& d) -> ApiStatus {
        d.state.links.privacy_url = "https://p.example";
        d.state.links.publish = true;
        return {};
    }));
    ASSERT_TRUE(upload("en-US", "Foo"));
    const auto sent = asc_.requests_to("/v1/appInfoLocalizations");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body)["data"]["attributes"],
              nlohmann::json({{"name", "Foo"},
                              {"subtitle", "Jot it down"},
                              {"privacyPolicyUrl", "https://p.example"},
                              {"locale", "en-US"}}));
    EXPECT_TRUE(changes().empty());  // no stored listing row to compare with
}

TEST_F(NameUploadTest, AFailedWriteIsNotedOnTheRecord) {
    asc_.set_default("GET", kRenameInfos, testkit::fake_json(R"({"data":[
        {"type":"appInfos","id":"ai0","attributes":{"state":"READY_FOR_DISTRIBUTION"}}]})"));
    const auto got = upload("en-US", "Foo");
    ASSERT_FALSE(got);
    EXPECT_EQ(doc().state.renames[0].note,
              "uploading \u201cFoo\u201d failed: " + got.error().message + "; try again");
    EXPECT_NE(got.error().message.find("no app info is in an editable state"), std::string::npos);
}

}  // namespace
}  // namespace vorlaquin::engine
