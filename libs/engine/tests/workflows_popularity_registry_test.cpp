// The popularity registry: sources rebuilt from stored accounts and imported readings, sources
// built from credentials, disconnecting a source, and importing a popularity file.
#include <gtest/gtest.h>

#include "consoles_test_support.hpp"
#include "vorlaquin/engine/popularity/registry.hpp"
#include "vorlaquin/engine/wire/credentials.hpp"
#include "vorlaquin/storage/imports.hpp"
#include "vorlaquin/storage/keywords.hpp"
#include "vorlaquin/storage/popularity.hpp"
#include "vorlaquin/storage/popularity_accounts.hpp"
#include "vorlaquin/storage/terms.hpp"
#include "vorlaquin/testkit/log_capture.hpp"

namespace vorlaquin::engine::testing {
namespace {

using RegistrySource = storage::PopularitySource;

PopularityCredentials registry_apple_credentials(std::optional<std::string> org_id = "42") {
    return {AppleAdsCredentials{"SEARCHADS.c1", "SEARCHADS.t1", "k1",
                                wire::SecretText(console_asc_pem()), std::move(org_id)}};
}

PopularityCredentials registry_planner_credentials(std::string customer,
                                                   std::optional<std::string> login = {}) {
    GoogleAdsPlannerCredentials planner;
    planner.developer_token = wire::SecretText("dev");
    planner.customer_id = std::move(customer);
    planner.refresh_token = wire::SecretText("refresh");
    planner.oauth_client_id = "client";
    planner.oauth_client_secret = wire::SecretText("secret");
    planner.login_customer_id = std::move(login);
    return {planner};
}

std::vector<std::string> registry_source_names(const popularity::PopularityProviders& list) {
    std::vector<std::string> names;
    for (const auto& p : list) names.emplace_back(p->source_name());
    return names;
}

std::string registry_outcome(const ApiStatus& status) {
    return status ? "<ok>" : status.error().code + ": " + status.error().message;
}

// A configured source that only answers its name.
class RegistryNamedSource final : public popularity::PopularityProvider {
  public:
    explicit RegistryNamedSource(popularity::PopularitySource source) : source_(source) {}
    std::string_view source_name() const override {
        return popularity::popularity_source_name(source_);
    }
    popularity::PopularitySource source() const override { return source_; }
    popularity::SourceHealth status() const override { return {}; }
    popularity::SourceHealth test() override { return {}; }
    Result<popularity::PopularityFetch, popularity::PopularityError> fetch(
        const popularity::PopularityQuery&) override {
        return unexpected(popularity::PopularityError::unsupported("not here"));
    }

  private:
    popularity::PopularitySource source_;
};

class PopularityRegistryTest : public ConsolesFixture {
  protected:
    void extend(EngineConfig& config) override { config.extra_popularity_providers = configured_; }

    void add_source_account(RegistrySource source, const std::string& ref,
                            std::optional<std::string> secret) {
        if (secret) {
            ASSERT_TRUE(keys_->write(ref, *secret));
        }
        db([&](storage::Connection& conn) {
            return storage::upsert_popularity_account(conn, source, "label", ref, std::nullopt,
                                                      clock_->now());
        });
    }
    void add_reading(RegistrySource source, const std::string& country, const std::string& phrase,
                     std::uint8_t score) {
        db([&](storage::Connection& conn) {
            return storage::save_popularity(conn, {{Store::apple, country, phrase, source, score,
                                                    double(score), clock_->now()}});
        });
    }
    std::vector<storage::PopularityReading> readings(RegistrySource source) {
        return db([&](storage::Connection& conn) {
            return storage::list_current_popularity_of_source(conn, source);
        });
    }
    storage::ImportRow last_import() {
        auto rows =
            db([](storage::Connection& conn) { return storage::list_recent_imports(conn); });
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? storage::ImportRow{} : rows.front();
    }
    std::size_t import_rows() {
        return db([](storage::Connection& conn) -> storage::StorageResult<std::size_t> {
            return VQ_TRY(storage::query_one(conn, "SELECT count(*) FROM imports",
                                             storage::first_column<std::int64_t>));
        });
    }

    popularity::PopularityProviders configured_;
};

TEST_F(PopularityRegistryTest, RebuildsImportedThenAccountsThenConfiguredSources) {
    testkit::LogCapture logs;
    add_reading(RegistrySource::imported, "us", "Fit  Track", 30);
    add_reading(RegistrySource::imported, "us", "fit track", 60);
    add_source_account(RegistrySource::google_ads_planner, "popularity.gone", std::nullopt);
    add_source_account(RegistrySource::apple_ads, "popularity.apple",
                       credentials_secret_text(registry_apple_credentials()));
    ASSERT_EQ(registry_outcome(load_popularity_providers(*engine_)), "<ok>");
    const auto providers = engine_->popularity_providers();
    EXPECT_EQ(registry_source_names(providers),
              (std::vector<std::string>{"imported", "apple_ads"}));
    EXPECT_TRUE(logs.with_message("unreadable popularity credentials").empty());

    // Phrases differing in case and spacing are one key: the later reading in query order wins.
    popularity::PopularityQuery query{"US", Store::apple, {"FIT track"}, std::nullopt};
    const auto fetched = providers.front()->fetch(query);
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->rows.size(), 1u);
    EXPECT_EQ(fetched->rows[0].score, 60);
}

TEST_F(PopularityRegistryTest, UnreadableCredentialsSkipTheAccountWithAWarning) {
    add_source_account(RegistrySource::apple_ads, "popularity.bad", "not json");
    testkit::LogCapture logs;
    ASSERT_EQ(registry_outcome(load_popularity_providers(*engine_)), "<ok>");
    EXPECT_TRUE(engine_->popularity_providers().empty());
    const auto warned = logs.with_message("unreadable popularity credentials");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].target, "engine::workflows::popularity");
    ASSERT_NE(warned[0].field("error"), nullptr);
    EXPECT_EQ(warned[0].field("error")->find("not json"), std::string::npos);

    // Credentials that read but build no source: skipped with their own warning.
    add_source_account(RegistrySource::apple_ads, "popularity.bad",
                       credentials_secret_text(registry_apple_credentials("x")));
    ASSERT_EQ(registry_outcome(load_popularity_providers(*engine_)), "<ok>");
    const auto unavailable = logs.with_message("popularity provider unavailable");
    ASSERT_EQ(unavailable.size(), 1u);
    EXPECT_EQ(*unavailable[0].field("error"), "Apple Ads org id must be a number");
}

TEST_F(PopularityRegistryTest, ASecretStoreFailureKeepsTheOldList) {
    add_source_account(RegistrySource::apple_ads, "popularity.apple",
                       credentials_secret_text(registry_apple_credentials()));
    ASSERT_TRUE(load_popularity_providers(*engine_));
    keys_->items.put_raw_item("popularity.apple", "%%% not base64 %%%");
    const auto failed = load_popularity_providers(*engine_);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, "secret_store_error");
    EXPECT_EQ(registry_source_names(engine_->popularity_providers()),
              std::vector<std::string>{"apple_ads"});
}

TEST_F(PopularityRegistryTest, CredentialsBuildSourcesOrSayWhatIsWrong) {
    const struct {
        PopularityCredentials credentials;
        std::string want;
    } cases[] = {
        {registry_planner_credentials("123-456-7890"), "<ok>"},
        {registry_planner_credentials("123 456 7890", "111-222-3333"), "<ok>"},
        {registry_planner_credentials("123.456.7890"),
         "invalid_input: invalid input: Google Ads customer id must be 10 digits (e.g. "
         "123-456-7890)"},
        {registry_planner_credentials("12345678901"),
         "invalid_input: invalid input: Google Ads customer id must be 10 digits (e.g. "
         "123-456-7890)"},
        {registry_planner_credentials("123-456-7890", ""),
         "invalid_input: invalid input: Google Ads customer id must be 10 digits (e.g. "
         "123-456-7890)"},
        {registry_apple_credentials(" 42 "), "<ok>"},
        {registry_apple_credentials("+42"), "<ok>"},
        {registry_apple_credentials(""), "<ok>"},
        {registry_apple_credentials("-42"), "invalid_input: Apple Ads org id must be a number"},
        {registry_apple_credentials("4 2"), "invalid_input: Apple Ads org id must be a number"},
    };
    for (const auto& c : cases) {
        auto built = add_popularity_source(*engine_, {}, c.credentials);
        EXPECT_EQ(registry_outcome(built ? ApiStatus{} : ApiStatus(unexpected(built.error()))),
                  c.want);
    }

    // Missing planner fields are named in their fixed order; a blank token counts as missing.
    auto missing = registry_planner_credentials("   ");
    auto& planner = std::get<GoogleAdsPlannerCredentials>(missing.value);
    planner.oauth_client_id = "";
    planner.refresh_token = wire::SecretText("   ");
    const auto refused = add_popularity_source(*engine_, {}, missing);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "popularity_error");
    EXPECT_EQ(refused.error().message,
              "not configured: Google Ads credentials missing: oauth_client_id, refresh_token, "
              "customer_id");

    // An invalid org id is reported before a missing field.
    auto apple = registry_apple_credentials("x");
    std::get<AppleAdsCredentials>(apple.value).client_id = "";
    EXPECT_EQ(add_popularity_source(*engine_, {}, apple).error().message,
              "Apple Ads org id must be a number");
}

TEST_F(PopularityRegistryTest, ANewSourceReplacesItsOldEntryAndFilesChangeNothing) {
    using popularity::PopularitySource;
    const popularity::PopularityProviders start = {
        std::make_shared<RegistryNamedSource>(PopularitySource::apple_ads),
        std::make_shared<RegistryNamedSource>(PopularitySource::imported)};
    const auto replaced = add_popularity_source(*engine_, start, registry_apple_credentials());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(registry_source_names(*replaced),
              (std::vector<std::string>{"imported", "apple_ads"}));
    EXPECT_NE(replaced->back(), start.front());

    const PopularityCredentials file{ImportedPopularityFile{"kw.csv", "a,1", std::nullopt, "us"}};
    const auto same = add_popularity_source(*engine_, start, file);
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, start);
}

class PopularityRegistryConfiguredTest : public PopularityRegistryTest {
  protected:
    void extend(EngineConfig& config) override {
        configured_ = {
            std::make_shared<RegistryNamedSource>(popularity::PopularitySource::apple_ads)};
        PopularityRegistryTest::extend(config);
    }
};

TEST_F(PopularityRegistryConfiguredTest, AConfiguredSourceTakesTheLastPlaceOverItsName) {
    add_reading(RegistrySource::imported, "us", "yoga", 10);
    add_source_account(RegistrySource::apple_ads, "popularity.apple",
                       credentials_secret_text(registry_apple_credentials()));
    ASSERT_TRUE(load_popularity_providers(*engine_));
    const auto providers = engine_->popularity_providers();
    EXPECT_EQ(registry_source_names(providers),
              (std::vector<std::string>{"imported", "apple_ads"}));
    EXPECT_EQ(providers.back(), configured_.front());
}

TEST_F(PopularityRegistryTest, DisconnectingAnApiSourceKeepsItsReadings) {
    add_source_account(RegistrySource::apple_ads, "popularity.apple",
                       credentials_secret_text(registry_apple_credentials()));
    add_reading(RegistrySource::apple_ads, "us", "yoga", 40);
    db([&](storage::Connection& conn) {
        storage::PopularityFetchResult fetch{Store::apple,  "us", RegistrySource::apple_ads,
                                             clock_->now(), {},   {"pilates"}};
        return storage::record_popularity_fetch(conn, fetch);
    });
    ASSERT_TRUE(load_popularity_providers(*engine_));
    ASSERT_EQ(engine_->popularity_providers().size(), 1u);

    ASSERT_EQ(registry_outcome(disconnect_popularity_source(*engine_, PopularitySource::apple_ads)),
              "<ok>");
    EXPECT_FALSE(db([](storage::Connection& conn) {
        return storage::read_popularity_account(conn, RegistrySource::apple_ads);
    }));
    EXPECT_TRUE(keys_->keys().empty());
    EXPECT_EQ(readings(RegistrySource::apple_ads).size(), 1u);
    EXPECT_TRUE(db([](storage::Connection& conn) {
                    return storage::list_popularity_fetches(conn, Store::apple,
                                                            RegistrySource::apple_ads);
                }).empty());
    EXPECT_TRUE(engine_->popularity_providers().empty());

    // Without an account the deletes and the rebuild still run.
    EXPECT_EQ(registry_outcome(disconnect_popularity_source(*engine_, PopularitySource::apple_ads)),
              "<ok>");
}

TEST_F(PopularityRegistryTest, DisconnectingImportedRemovesItsReadingsAndSource) {
    add_reading(RegistrySource::imported, "us", "yoga", 40);
    ASSERT_TRUE(load_popularity_providers(*engine_));
    ASSERT_EQ(engine_->popularity_providers().size(), 1u);
    ASSERT_TRUE(disconnect_popularity_source(*engine_, PopularitySource::imported));
    EXPECT_TRUE(readings(RegistrySource::imported).empty());
    EXPECT_TRUE(engine_->popularity_providers().empty());
}

TEST_F(PopularityRegistryTest, AFailedDeleteLeavesAccountAndSecretInPlace) {
    add_source_account(RegistrySource::apple_ads, "popularity.apple",
                       credentials_secret_text(registry_apple_credentials()));
    execute_sql(
        "CREATE TRIGGER refuse_unreported BEFORE DELETE ON popularity_fetches BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END;");
    db([&](storage::Connection& conn) {
        storage::PopularityFetchResult fetch{Store::apple,  "us", RegistrySource::apple_ads,
                                             clock_->now(), {},   {}};
        return storage::record_popularity_fetch(conn, fetch);
    });
    EXPECT_FALSE(disconnect_popularity_source(*engine_, PopularitySource::apple_ads));
    EXPECT_TRUE(db([](storage::Connection& conn) {
        return storage::read_popularity_account(conn, RegistrySource::apple_ads);
    }));
    EXPECT_EQ(keys_->keys(), std::set<std::string>{"popularity.apple"});
}

constexpr std::string_view kRegistryFourLines =
    "keyword,popularity\nfit track,40\nrun club,50\n,60\nyoga flow,70\n";

TEST_F(PopularityRegistryTest, AnImportStoresRowsAndServesThemAtOnce) {
    const auto stored = import_popularity_file(*engine_, " kw.csv ", kRegistryFourLines,
                                               Store::apple, std::nullopt, std::nullopt);
    ASSERT_TRUE(stored) << stored.error().message;
    EXPECT_EQ(*stored, 3u);
    const auto row = last_import();
    EXPECT_EQ(row.state, storage::ImportState::done);
    EXPECT_EQ(row.path, "kw.csv");
    EXPECT_EQ(row.summary, R"({"rows":3,"skipped":1,"stored":3})");

    // Lines without a country went to "us", and the imported source serves them now.
    const auto kept = readings(RegistrySource::imported);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].country, "us");
    const auto providers = engine_->popularity_providers();
    ASSERT_EQ(registry_source_names(providers), std::vector<std::string>{"imported"});
    const auto fetched = providers.front()->fetch({"us", Store::apple, {"yoga flow"}, {}});
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->rows.size(), 1u);
    EXPECT_EQ(fetched->rows[0].score, 70);

    // The same file again updates the readings and records a second import.
    ASSERT_TRUE(import_popularity_file(*engine_, "kw.csv", kRegistryFourLines, Store::apple,
                                       std::nullopt, std::nullopt));
    EXPECT_EQ(readings(RegistrySource::imported).size(), 3u);
    EXPECT_EQ(import_rows(), 2u);
}

TEST_F(PopularityRegistryTest, ImportFailuresAndTheRowTheyLeave) {
    const auto blank = import_popularity_file(*engine_, "  ", kRegistryFourLines, Store::apple,
                                              std::nullopt, std::nullopt);
    ASSERT_FALSE(blank);
    EXPECT_EQ(registry_outcome(ApiStatus(unexpected(blank.error()))),
              "invalid_input: import path must not be empty");
    EXPECT_EQ(import_rows(), 0u);

    const auto missing = import_popularity_file(*engine_, "kw.csv", kRegistryFourLines,
                                                Store::apple, 999, std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "not_found");
    EXPECT_EQ(import_rows(), 0u);

    const auto unparsed = import_popularity_file(*engine_, "kw.csv", "just,words\nno,header\n",
                                                 Store::apple, std::nullopt, std::nullopt);
    ASSERT_FALSE(unparsed);
    EXPECT_EQ(unparsed.error().code, "invalid_input");
    auto row = last_import();
    EXPECT_EQ(row.state, storage::ImportState::failed);
    EXPECT_EQ(row.error, unparsed.error().message);
}

TEST_F(PopularityRegistryTest, AnImportThatFailsAfterParsingEndsFailedNotPending) {
    execute_sql(
        "CREATE TRIGGER refuse_readings BEFORE INSERT ON popularity BEGIN SELECT "
        "RAISE(ABORT, 'refused'); END;");
    const auto refused = import_popularity_file(*engine_, "kw.csv", kRegistryFourLines,
                                                Store::apple, std::nullopt, std::nullopt);
    ASSERT_FALSE(refused);
    const auto row = last_import();
    EXPECT_EQ(row.state, storage::ImportState::failed);
    EXPECT_EQ(row.error, refused.error().message);
    EXPECT_TRUE(readings(RegistrySource::imported).empty());
}

TEST_F(PopularityRegistryTest, AProjectImportUsesItsMarketsForKeywords) {
    const std::int64_t project = add_app(Store::apple, "100");
    db([&](storage::Connection& conn) {
        return storage::replace_project_markets(conn, project, {"us", "de"});
    });
    db([&](storage::Connection& conn) {
        return storage::insert_keyword(conn, project, "Photo Editor",
                                       storage::KeywordSource::manual, storage::Section::listing,
                                       clock_->now());
    });
    const std::string file =
        "keyword,popularity,country\nPhoto  Editor,40,\nyoga,50,fr\nrun,20,us\n";
    auto events = engine_->subscribe();
    ASSERT_TRUE(import_popularity_file(*engine_, "kw.csv", file, Store::google, project, " DE "));

    // The project's store wins over the one given; the blank country cell took " DE ".
    const auto kept = readings(RegistrySource::imported);
    ASSERT_EQ(kept.size(), 3u);
    for (const auto& reading : kept) EXPECT_EQ(reading.store, Store::apple);
    const auto keywords =
        db([&](storage::Connection& conn) { return storage::list_keywords(conn, project); });
    std::vector<std::string> labels;
    for (const auto& k : keywords) labels.push_back(k.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Photo Editor", "run"}));
    const auto term = db(
        [&](storage::Connection& conn) { return storage::read_term(conn, keywords[0].id, "de"); });
    ASSERT_TRUE(term);
    EXPECT_EQ(term->phrase, "photo editor");
    EXPECT_EQ(term->source, storage::TermSource::import);
    EXPECT_EQ(state_changes(drain(events)),
              std::vector<StateChanged>{StateChanged{std::vector<std::int64_t>{project}}});

    // Importing again adds nothing and keeps the terms.
    testkit::LogCapture logs;
    ASSERT_TRUE(import_popularity_file(*engine_, "kw.csv", file, Store::apple, project, "de"));
    const auto created = logs.with_message("import created keywords");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(*created[0].field("added"), "0");
}

}  // namespace
}  // namespace vorlaquin::engine::testing
