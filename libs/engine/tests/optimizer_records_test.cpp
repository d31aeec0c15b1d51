#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/optimizer/records.hpp"
#include "vorlaquin/testkit/paths.hpp"

namespace vorlaquin::engine {
namespace {

using OptrecJson = nlohmann::json;

OptrecJson optrec_fixture() {
    std::ifstream in(testkit::source_path("libs/engine/tests/data/optimizer/full_document.json"));
    std::stringstream text;
    text << in.rdbuf();
    return OptrecJson::parse(text.str());
}

wire::Decoded<OptimizerDoc> optrec_decode(const OptrecJson& value) {
    return optimizer_doc_from_value(value);
}

// The stored text of a decoded document.
std::string optrec_round_trip(const OptrecJson& value) {
    auto doc = optrec_decode(value);
    EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().message);
    if (!doc) return {};
    return optimizer_doc_to_value(*doc).dump();
}

TEST(OptimizerRecords, EveryRecordSavesBackByteIdentical) {
    const OptrecJson fixture = optrec_fixture();
    // Compact, keys ascending at every level: the form every save writes.
    const std::string stored = fixture.dump();
    EXPECT_EQ(optrec_round_trip(OptrecJson::parse(stored)), stored);
}

TEST(OptimizerRecords, PositionalArraysAndObjectEnumsReadEqual) {
    OptrecJson doc = optrec_fixture();
    const std::string stored = doc.dump();
    auto& state = doc["state"];
    // Records as arrays of their values in declared order, trailing defaults left out.
    doc["measured"][0] = OptrecJson::array({"memo pad", 55, 40, 255, 3});
    state["options"][0]["phrases"][1] =
        OptrecJson::array({"sticky", nullptr, nullptr, 7, nullptr, "none"});
    state["current"] = OptrecJson::array({"en-US", "Notes", "Quick notes", "memo,todo", nullptr,
                                          "Write it down.\n\tNow."});
    state["failedLocales"][0] = OptrecJson::array({"fr-FR", "timeout"});
    state["history"]["undo"][0]["edits"][0] = OptrecJson::array({"de-DE", "title", nullptr, "Notizen"});
    state["links"] = OptrecJson::array(
        {"Bug fixes", nullptr, "https://example.com/help", nullptr, "me@example.com", true});
    state["lastError"] = OptrecJson::array(
        {"localize", "1 of 2 languages could not be written: fr-FR (timeout)", "2026-03-01T09:30:00Z"});
    doc["winnability"] = OptrecJson::array({10, 12.5, 1, 3, 0.6, 0.35, 0.1, 5});
    // Enumerations as an object naming the value.
    state["locales"][0]["status"] = {{"edited", nullptr}};
    state["locales"][0]["editedFields"][1] = {{"keywords", nullptr}};
    state["review"]["changes"][0]["severity"] = {{"must", nullptr}};
    state["step"] = {{"ready", nullptr}};
    state["textChecks"]["current"][0]["kind"] = {{"keyword_room", nullptr}};
    EXPECT_EQ(optrec_round_trip(doc), stored);
}

TEST(OptimizerRecords, TheLastOfARepeatedKeyCounts) {
    const auto parsed = OptrecJson::parse(
        R"({"state":{"projectId":"1","store":"apple","step":"idle","current":{"locale":""},)"
        R"("options":[],"corePhrases":[],"locales":[],"stale":false,)"
        R"("copy":{"description":"first","description":"second"}},"nextOption":3,"nextOption":4})");
    const auto doc = optrec_decode(parsed);
    ASSERT_TRUE(doc.has_value()) << doc.error().message;
    EXPECT_EQ(doc->state.copy.description, "second");
    EXPECT_EQ(doc->next_option, 4U);
}

TEST(OptimizerRecords, UnknownKeysAreDroppedAndAbsentOnesWrittenAsDefaults) {
    OptrecJson doc = optrec_fixture();
    doc["extra"] = 1;
    doc["state"]["options"][0]["mine"] = "x";
    doc["measured"][0]["note"] = "x";
    doc["state"].erase("textChecks");
    doc["state"].erase("copy");
    doc.erase("nextOption");
    const OptrecJson written = OptrecJson::parse(optrec_round_trip(doc));
    EXPECT_FALSE(written.contains("extra"));
    EXPECT_FALSE(written["state"]["options"][0].contains("mine"));
    EXPECT_FALSE(written["measured"][0].contains("note"));
    EXPECT_EQ(written["nextOption"], 0);
    EXPECT_EQ(written["state"]["textChecks"],
              OptrecJson::parse(R"({"copy":[],"current":[],"locales":{},"options":{}})"));
    EXPECT_EQ(written["state"]["copy"].size(), 10U);
    EXPECT_EQ(written["state"]["copy"]["analysis"], OptrecJson::array());
    EXPECT_TRUE(written["state"]["copy"]["description"].is_null());
}

struct OptrecCase {
    const char* pointer;
    std::optional<OptrecJson> value;  // none: the key is removed
    bool reads;
};

TEST(OptimizerRecords, ReaderTable) {
    const OptrecCase cases[] = {
        {"/measured/0/volume", 256, false},
        {"/measured/0/volume", -1, false},
        {"/measured/0/volume", 12.0, false},
        {"/measured/0/volume", 255, true},
        {"/measured/0/volume", nullptr, true},
        {"/measured/0/rank", 1.5, false},
        {"/state/options/0/phrases/0/rank", 4294967296ULL, false},
        {"/state/options/0/phrases/0/coveredBy", "Title", false},
        {"/state/options/0/phrases/0/coveredBy", nullptr, false},
        {"/state/options/0/phrases/0/coveredBy", std::nullopt, false},
        {"/state/options/0/problems", nullptr, false},
        {"/state/options/0/expectedReach", std::nullopt, true},
        {"/state/locales/0/stale", std::nullopt, false},
        {"/state/locales/0/status", "Edited", false},
        {"/state/locales/0/status", OptrecJson{{"edited", 1}}, false},
        {"/state/locales/0/candidates/0/options/0/score", std::nullopt, false},
        {"/state/locales/0/candidates/0/options/0/volume", 7.5, false},
        {"/state/locales/0/notes", std::nullopt, true},
        {"/state/links", nullptr, false},
        {"/state/lastError", nullptr, true},
        {"/state/lastError/at", std::nullopt, false},
        {"/state/lastError/kind", "review", false},
        {"/state/review/changes/0/reason", std::nullopt, false},
        {"/state/review/runs/0/locales", -1, false},
        {"/state/review/changes/0/part", "Names", false},
        {"/state/renames/0/tried", std::nullopt, false},
        {"/state/renames/0/to", std::nullopt, true},
        {"/state/textChecks/current/0/count", 3.0, false},
        {"/state/textChecks/current/0/level", "info", false},
        {"/state/copy/publishDescription", nullptr, false},
        {"/state/copy/analysis/0/chars", 4294967296ULL, false},
        {"/state/copy/analysis/0/phrases", std::nullopt, false},
        {"/state/copy/analysis/0/field", "title", false},
        {"/state/localizeScope", "Markets", false},
        {"/state/stale", std::nullopt, false},
        {"/winnability/title_min_points", std::nullopt, false},
        {"/winnability/ranked_top", 2.5, false},
        {"/winnability", nullptr, true},
        {"/strength", 42, true},
    };
    for (const OptrecCase& c : cases) {
        OptrecJson doc = optrec_fixture();
        const OptrecJson::json_pointer ptr(c.pointer);
        if (c.value) {
            doc[ptr] = *c.value;
        } else {
            doc[ptr.parent_pointer()].erase(ptr.back());
        }
        const auto read = optrec_decode(doc);
        EXPECT_EQ(read.has_value(), c.reads)
            << c.pointer << " = " << (c.value ? c.value->dump() : "(absent)") << ": "
            << (read ? "read" : read.error().message);
        if (!c.reads && !read && !c.value) {
            // A missing key is named.
            EXPECT_NE(read.error().message.find(ptr.back()), std::string::npos)
                << read.error().message;
        }
    }
}

TEST(OptimizerRecords, DraftDefaultsAndWholeNumbersOnWrite) {
    OptrecJson doc = optrec_fixture();
    auto& draft = doc["state"]["locales"][0];
    draft.erase("notes");
    draft.erase("metrics");
    draft.erase("editedFields");
    auto& option = doc["state"]["options"][0];
    option["reach"] = 12.5;
    option["reachDelta"] = -2.5;
    option["difficulty"] = 0.4;
    draft["candidates"][0]["options"][0]["score"] = 41.5;
    doc["strength"] = 42;
    const OptrecJson written = OptrecJson::parse(optrec_round_trip(doc));
    const auto& out = written["state"]["locales"][0];
    EXPECT_TRUE(out["notes"].is_null());
    EXPECT_EQ(out["editedFields"], OptrecJson::array());
    EXPECT_EQ(out["metrics"].dump(),
              R"({"changedFields":[],"changes":0,"current":null,"currentReach":null,)"
              R"("keywordsAdded":[],"keywordsRemoved":[],"reach":null,"reachDelta":null})");
    const auto& opt = written["state"]["options"][0];
    EXPECT_EQ(opt["reach"].dump(), "13");
    EXPECT_EQ(opt["reachDelta"].dump(), "-3");
    EXPECT_EQ(opt["difficulty"].dump(), "0");
    EXPECT_EQ(out["candidates"][0]["options"][0]["score"].dump(), "42");
    EXPECT_EQ(written["strength"].dump(), "42.0");
}

TEST(OptimizerRecords, PercentagesKeepOneDecimal) {
    struct Case {
        double coverage;
        double density;
        const char* coverage_text;
        const char* density_text;
    };
    const Case cases[] = {
        {2.0 / 3.0, 2.25, "66.7", "2.3"},
        {1.0, 2.24, "100.0", "2.2"},
        {0.0, -0.01, "0.0", "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), "0.0",
         "0.0"},
    };
    for (const Case& c : cases) {
        CopyAnalysis analysis;
        analysis.coverage = c.coverage;
        analysis.phrases.push_back(PhraseDensity{"memo", 1, c.density, false});
        JsonValueSink sink;
        write_copy_analysis(sink, analysis);
        const OptrecJson written = sink.take();
        EXPECT_EQ(written["coveragePct"].dump(), c.coverage_text);
        EXPECT_EQ(written["phrases"][0]["density"].dump(), c.density_text);
    }
    // Read back as a fraction.
    const auto read = wire::decode<CopyAnalysis>(
        wire::from_json(OptrecJson::parse(
                            R"({"field":"description","indexed":true,"chars":0,"limit":4000,)"
                            R"("words":0,"coveragePct":66.7,"phrases":[],"warnings":[]})"))
            .value());
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_DOUBLE_EQ(read->coverage, 0.667);
}

TEST(OptimizerRecords, DeclaredOrderForTheDesktopSortedForStorage) {
    OptimizerDoc doc = fresh_optimizer_doc(7, Store::google);
    doc.state.main_locale = "en-US";
    JsonTextSink text;
    write_optimizer_state(text, doc.state);
    ASSERT_FALSE(text.error());
    EXPECT_EQ(text.str().rfind(R"({"projectId":"7","store":"google","step":"idle","mainLocale":"en-US",)", 0),
              0U)
        << text.str();
    const std::string stored = optimizer_doc_to_value(doc).dump();
    EXPECT_EQ(stored.rfind(R"({"brandTerms":[],"lastPublish":null,"measured":[],"nextOption":1,)"
                           R"("state":{"chosenOptionId":null,)",
                           0),
              0U)
        << stored;
    EXPECT_EQ(OptrecJson::parse(stored)[OptrecJson::json_pointer("/state/step")], "idle");
}

TEST(OptimizerRecords, WinnabilityRanksOutOfOrder) {
    struct Case {
        std::uint32_t top;
        std::uint32_t within;
        bool out_of_order;
    };
    const Case cases[] = {{1, 3, false}, {0, 3, true}, {4, 3, true}, {3, 3, false}};
    for (const Case& c : cases) {
        rules::ScoringTables tables;
        tables.winnability = rules::WinnabilityTables{10, 12, c.top, c.within, 0.5, 0.3, 0.1, 5};
        const auto problems = rules::validate_scoring_tables(tables);
        const bool found = std::find(problems.begin(), problems.end(),
                                     "winnability ranks are out of order") != problems.end();
        EXPECT_EQ(found, c.out_of_order) << c.top << " over " << c.within;
    }
}

}  // namespace
}  // namespace vorlaquin::engine
