#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "api/printer.hpp"
#include "api/tables.hpp"
#include "api_test_support.hpp"
#include "vorlaquin/engine/api/declarations.hpp"
#include "vorlaquin/engine/wire/action_kind.hpp"
#include "vorlaquin/testkit/paths.hpp"
#include "wire/action_codecs.hpp"

namespace vorlaquin::engine {
namespace {

using api::api_declarations;
using api::read_action_names;

std::size_t decl_count_of(std::string_view text, std::string_view needle) {
    std::size_t n = 0;
    for (auto pos = text.find(needle); pos != std::string_view::npos;
         pos = text.find(needle, pos + 1)) {
        ++n;
    }
    return n;
}

// The whole `export type <name> = ...;` line or block, without its final line feed.
std::string decl_of(std::string_view text, std::string_view name) {
    const auto body = api_test::declaration_body(text, name);
    if (body.empty()) return {};
    return "export type " + std::string(name) + " = " + std::string(body) + ";";
}

TEST(ApiDeclarationsTest, TheTextIsTheSameOnEveryCallAndPlainLineFedUtf8) {
    const std::string text = api_declarations();
    EXPECT_EQ(text, api_declarations());
    EXPECT_TRUE(text.starts_with("// "));
    EXPECT_TRUE(text.ends_with("  \"screenshots://render\": ScreenshotsRenderRequest;\n};\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    // Characters outside ASCII only inside doc comments.
    std::size_t line_start = 0;
    while (line_start < text.size()) {
        const auto end = text.find('\n', line_start);
        const std::string_view line(text.data() + line_start, end - line_start);
        const bool outside_ascii = std::any_of(
            line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (outside_ascii) {
            EXPECT_TRUE(line.starts_with(" * ") || line.starts_with("/** ")) << line;
        }
        line_start = end + 1;
    }
}

// The web interface imports the committed copy; VORLAQUIN_UPDATE_DECLARATIONS=1 rewrites it.
TEST(ApiDeclarationsTest, TheWebInterfaceCopyIsTheText) {
    constexpr std::string_view copy = "apps/desktop/web/src/api/api.d.ts";
    const std::string text = api_declarations();
    const char* update = std::getenv("VORLAQUIN_UPDATE_DECLARATIONS");
    if (update != nullptr && std::string_view(update) == "1") {
        const auto path = testkit::source_path(copy);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    EXPECT_TRUE(testkit::read_source_file(copy) == text)
        << copy << " differs from the declaration text; rerun this test with "
        << "VORLAQUIN_UPDATE_DECLARATIONS=1 to rewrite it";
}

TEST(ApiDeclarationsTest, OneEmptyLineSeparatesEveryDeclarationAfterTheHeader) {
    const std::string text = api_declarations();
    EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
    EXPECT_NE(
        text.find("  | \"description\" | \"promotional_text\";\n\nexport type MarketInfo = {"),
        std::string::npos);
    EXPECT_NE(text.find("at: string, };\n\nexport type CommandMap = {\n"), std::string::npos);
    EXPECT_NE(text.find("result: null };\n};\n\nexport type EventMap = {\n"), std::string::npos);

    // The header's twelve declarations stand without empty lines between them; every later one
    // follows an empty line.
    const auto names = api_test::declared_names(text);
    ASSERT_GT(names.size(), 14u);
    EXPECT_EQ(names.front(), "Store");
    EXPECT_EQ(names[11], "ListingField");
    EXPECT_EQ(names[12], "MarketInfo");
    for (std::size_t i = 12; i < names.size(); ++i) {
        const auto at = text.find("\nexport type " + names[i] + " = ");
        ASSERT_NE(at, std::string::npos) << names[i];
        EXPECT_EQ(text.substr(at - 2, 2), ";\n") << names[i];
    }
    // The later ones, and `Store` after the header's comment lines.
    EXPECT_EQ(decl_count_of(text, "\n\nexport type "), names.size() - 12 + 1);
    EXPECT_EQ(names.back(), "EventMap");
}

TEST(ApiDeclarationsTest, TheTextDeclaresTheFullOrderBetweenHeaderAndTrailer) {
    const std::string text = api_declarations();
    const auto names = api_test::declared_names(text);
    std::vector<std::string> expected = {"Store",           "Market",          "PopularitySource",
                                         "PopularityState", "Verdict",         "AdsLabel",
                                         "AdsClass",        "AdsAvailability", "AdsDemandBasis",
                                         "AdsBidSource",    "AdsMatchType",    "ListingField"};
    expected.insert(expected.end(), std::begin(api_test::kFullDeclarationOrder),
                    std::end(api_test::kFullDeclarationOrder));
    expected.emplace_back("CommandMap");
    expected.emplace_back("EventMap");
    EXPECT_EQ(names, expected);
    ASSERT_EQ(std::size(api_test::kFullDeclarationOrder), 335u);
    EXPECT_EQ(api_test::kFullDeclarationOrder[331], "Action");

    // One row per UI command and per event channel (the trailer's bodies span lines).
    const auto rows = [&](std::string_view name, std::string_view row_start) {
        const auto start = text.find("export type " + std::string(name) + " = {\n");
        const auto end = text.find("\n};\n", start);
        return decl_count_of(std::string_view(text).substr(start, end - start), row_start);
    };
    EXPECT_EQ(rows("CommandMap", ": { args: "), 55u);
    EXPECT_EQ(rows("EventMap", "\n  \""), 5u);
}

TEST(ApiDeclarationsTest, PrintedDeclarationsMatchTheirGoldens) {
    const std::string text = api_declarations();
    struct Golden {
        std::string_view name;
        std::string_view printed;
    };
    const Golden goldens[] = {
        {"ApiError",
         "export type ApiError = { code: string, message: string, action?: ErrorAction, details?: "
         "PackageFix, };"},
        {"FeedbackKind", R"(export type FeedbackKind = "bug" | "idea";)"},
        {"Market", "export type Market = { store: Store; country: string };"},
        {"Folder", "export type Folder = { id: string, name: string, order: number, };"},
        {"Schedule",
         R"(export type Schedule = "inherit" | "off" | "daily" | "weekly" | "biweekly" | "monthly";)"},
        {"ErrorAction",
         R"(export type ErrorAction = "setup_ai" | "connect_console" | "replace_key" | "add_package";)"},
        {"RankAlertKind",
         R"(export type RankAlertKind = "entered_top3" | "left_top3" | "entered_top10" | "left_top10" | "up" | "down";)"},
        {"AuditPoint", "export type AuditPoint = { day: string, total: number, };"},
        {"Estimate",
         "export type Estimate = { volume: number | null, difficulty: number | null, };"},
        {"EditHistory",
         "export type EditHistory = { undo: Array<HistoryStep>, redo: Array<HistoryStep>, };"},
        {"ListingPatch",
         "export type ListingPatch = { title?: string, subtitle?: string, keywords?: string, "
         "shortDescription?: string, description?: string, promotionalText?: string, };"},
        {"StateChanged",
         "export type StateChanged = { \n/** Projects whose board changed; empty/absent = refetch "
         "the snapshot.*/\nprojectIds: Array<string> | null, };"},
        {"Point",
         "export type Point = { \n/** UTC day, `YYYY-MM-DD`.*/\nday: string, rank: number | null, "
         "volume: number | null, difficulty: number | null, \n/**\n * The rank jump of this "
         "day's search could not be confirmed by a second\n * search. Only the keyword detail "
         "fills it (the board reads ranks from\n * the covering index and leaves it `false`).\n "
         "*/\nunsure: boolean, };"},
        {"TextChecks",
         "export type TextChecks = { \n/** The live main-language listing.*/\ncurrent: "
         "Array<ListingCheck>, \n/** Per option id.*/\noptions: { [key in string]: "
         "Array<ListingCheck> }, \n/** Per written language (locale).*/\nlocales: { [key in "
         "string]: Array<ListingCheck> }, \n/** The main-language description / promotional "
         "text draft.*/\ncopy: Array<ListingCheck>, };"},
        {"UpdateStatus",
         "export type UpdateStatus = { state: UpdateState, current: string, latest: string | null, "
         "notes: string | null, progress: number | null, error: string | null, };"},
        {"ActionEvidence", "export type ActionEvidence = { label: string, value: string, };"},
        {"SafeArea",
         "export type SafeArea = { x: number, y: number, width: number, height: number, };"},
        {"ConsoleCredentials",
         R"(export type ConsoleCredentials = { "store": "apple", keyId: string, issuerId: string, )"
         R"(privateKeyPem: string, label?: string, } | { "store": "google", serviceAccountJson: )"
         R"(string, packageNames: Array<string>, label?: string, };)"},
    };
    for (const auto& golden : goldens) {
        EXPECT_EQ(decl_of(text, golden.name), golden.printed) << golden.name;
    }

    // Pieces of longer declarations, as they stand in the text.
    const std::string_view pieces[] = {
        "export type Verdict = \"unchecked\" | \"unknown\" | \"replace\" | \"drop\" | \"winning\" "
        "| \"climb\"\n  | \"consider\" | \"opportunity\" | \"tough\" | \"brand\";\n",
        "name: string, \n/** Picker group.*/\nregion: ",
        "englishSearch: boolean, \n/**\n * Set when App Store Connect has no listing locale for "
        "the search\n * language: keywords, suggestions and Studio drafts use this indexed\n * "
        "listing locale (e.g. \"en-GB\") instead.\n */\nkeywordLocale: string | null, ",
        "populationM: number | null, smartphoneUsersM: number | null, ",
        "\n/** `http://127.0.0.1:<port>/mcp` while running.*/\nurl: string | null, ",
        "export type AiPauseView = { \n/** The AI that ran out of usage.*/\nprovider: "
        "AiProviderId | null, message: string, ",
        "order: number, \n/** Tracked country codes.*/\nmarkets: Array<string>, mainMarket: "
        "string,",
        "\n/**\n * Distinct (market, phrase) searches of visible keywords that have been\n * "
        "checked at least once / never.\n */\ncheckedPhrases: number, uncheckedPhrases: number,",
        "pairSuggestion: string | null, };\n",
        "aiLogFullText: boolean, };\n",
        "defaultMarkets: Record<Store, string[]>, ",
        "/**\n * Local hour (0\xE2\x80\x93"
        "23) automatic checks start at; `None` = spread",
        "/** Minimum absolute rank move to alert on (`>= N` places).*/",
        "score: number | null, \n/** Searched words (Play descriptions: phrases) the field "
        "holds.*/\nholds: Array<string>, ",
        "(the pinned \"You\" row; `ahead` is 0).*/",
        "/** Owner note for the AI (\xE2\x89\xA4 2000 chars).*/",
        "export type AuditRunOptions = { \n/** Countries to audit",
        "countries: Array<string> | null, ",
        "competitorsByMarket: { [key in string]: Array<CompetitorRow> }, checkedAt: string | "
        "null, ",
        "cells: { [key in string]: Cell }, ",
        "The phrase is another app's name (\"spotify\"): its leader dwarfs the",
        "export type TermDetail = { projectId: string, keywordId: string, label: string, market: "
        "MarketInfo, cell: Cell, \n/** The latest search behind `cell`; `None` before the first "
        "check.*/\n",
        "export type SearchInfo = { \n/** The exact phrase",
        "/** Top results the difficulty reads (up to 10) and how many of them had app details.*/",
        "/** rud-eduv validation problems (empty = publishable).*/",
        "/** `reach - currentReach`.*/",
        "editedFields: ListingField[], };\n",
        "candidates: Array<LocaleCandidates>, ",
        "export type OptimizerState = { projectId: string, store: Store, step: OptimizerStep, "
        "mainLocale: string | null, \n/** Test market for the main locale.*/\nmainMarket: string "
        "| null, current: Listing, ",
        "rationale: string | null, \n/** Description / promotional text work",
        "verdict: string | null, \n",
        "/** Scope of the last localization run (\"Finish remaining\" reuses it).*/",
        "/** OS-notification-ready body, e.g. \"Entered the top 3: #5 \xE2\x86\x92 #2 in US\".*/",
        "\n/**\n * The user wants OS notifications for alerts "
        "(settings.alerts.osNotifications).\n * The engine has already called "
        "`HostServices::notify` when true.\n */\nosNotification: boolean, ",
        "  get_snapshot: { args: Record<string, never>; result: Snapshot };\n",
        "  search_store: { args: { store: Store; term: string; country: string; limit?: number }; "
        "result: AppSummary[] };\n",
        "  dispatch: { args: { action: Action }; result: null };\n};\n",
        "export type EventMap = {\n  \"state://changed\": StateChanged;\n",
        "export type StateChanged = { \n",
        "export type AiCallsQuery = { provider?: AiProviderId, \n/** Task id, e.g. "
        "`keywords.listing`.*/\ntask?: string, projectId?: string, ",
        "limit?: number, };\n",
        "localeImages: { [key in string]: { [key in string]: string } },",
        "{ \"store\": \"apple\", keyId: string, issuerId: string, privateKeyPem: string, label?: "
        "string, }",
        "/** Name with the price where the provider says it (\"Gemma 4 \xC2\xB7 Free\").*/",
        "/** Task id (`connection_test` for Settings \xE2\x80\xBA AI \xE2\x80\xBA Test); null "
        "for ad-hoc calls.*/",
    };
    for (const auto piece : pieces) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    }
    EXPECT_EQ(text.find("]?:"), std::string::npos);

    // Fields within one declaration: optional and nullable stay apart.
    const Golden within[] = {
        {"PricePatch", "country?: string,"},
        {"PricePatch", "cents: number | null,"},
        {"AiCallTotals", "inputTokens: number, outputTokens: number,"},
        {"AiCallEntry", "inputTokens: number | null, outputTokens: number | null,"},
    };
    for (const auto& piece : within) {
        EXPECT_NE(api_test::declaration_body(text, piece.name).find(piece.printed),
                  std::string_view::npos)
            << piece.name << ": " << piece.printed;
    }
}

TEST(ApiDeclarationsTest, TheActionUnionListsEveryCommandInCommandOrder) {
    const std::string text = api_declarations();
    const auto names = read_action_names(text);
    ASSERT_EQ(names.size(), std::size(kActionNames));
    EXPECT_EQ(names.front(), "project.add");
    EXPECT_EQ(names.back(), "feedback.send");
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], kActionNames[i]);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

    EXPECT_NE(text.find("export type Action = { \"type\": \"project.add\", store: Store, "
                        "appIdOrUrl: string, kind: AddKind, folderId?: string, markets?: "
                        "Array<string>, brief?: string, mainLocale?: string, ai?: AiProviderId, "
                        "} | { \"type\": \"project.link\""),
              std::string::npos);
    EXPECT_NE(text.find(" | { \"type\": \"mcp.http.rotate\" } | "), std::string::npos);
    EXPECT_NE(text.find("diagnostics?: boolean, };\n\nexport type StateChanged = "),
              std::string::npos);
    // The `Action` body is one line but for the nine documented fields' comments, and its tag item
    // opens variants only.
    const auto body = api_test::declaration_body(text, "Action");
    EXPECT_EQ(decl_count_of(body, "\n/**"), 9u);
    EXPECT_EQ(decl_count_of(body, ", \n/**"), 9u);
    EXPECT_EQ(decl_count_of(body, "*/\n"), 9u);
    EXPECT_EQ(decl_count_of(body, "\"type\": \""), std::size(kActionNames));
    EXPECT_EQ(decl_count_of(body, "{ \"type\": \""), std::size(kActionNames));
}

// One member of the `Action` body: from its opening brace to its closing one.
std::string_view decl_action_member(std::string_view body, std::string_view name) {
    const std::string opening = "{ \"type\": \"" + std::string(name) + "\"";
    const auto start = body.find(opening);
    if (start == std::string_view::npos) return {};
    const auto end = body.find(" | { \"type\": \"", start);
    return body.substr(start, end == std::string_view::npos ? end : end - start);
}

TEST(ApiDeclarationsTest, ActionMembersMatchTheirGoldens) {
    const std::string body = api::action_union_body("number");
    struct Golden {
        std::string_view name;
        std::string_view printed;
    };
    const Golden goldens[] = {
        {"project.add",
         R"({ "type": "project.add", store: Store, appIdOrUrl: string, kind: AddKind, )"
         R"(folderId?: string, markets?: Array<string>, brief?: string, mainLocale?: string, )"
         R"(ai?: AiProviderId, })"},
        {"project.move",
         R"({ "type": "project.move", id: string, folderId: string | null, beforeId?: string, })"},
        {"ai.select",
         "{ \"type\": \"ai.select\", provider: AiProviderId, model?: string, \n/** Pin one "
         "installed copy (a path from `ai_status` installations).*/\npath?: string, }"},
        {"keyword.add",
         "{ \"type\": \"keyword.add\", projectId: string, label: string, localize: boolean, "
         "section: KeywordSection, \n/**\n * Extension: also track the label as-is in this "
         "market (a manual\n * phrase there), e.g. a search term from Apple Ads. When the "
         "keyword\n * already exists, only that market's phrase is added.\n */\nmarket?: "
         "string, }"},
        {"audit.competitorAdd",
         R"({ "type": "audit.competitorAdd", projectId: string, appId: string, name?: string, )"
         R"(subtitle?: string, developer?: string, iconUrl?: string, storeUrl?: string, )"
         R"(genre?: string, rating?: number, ratingCount?: number, installs?: number, })"},
        {"screenshots.slide.set",
         R"({ "type": "screenshots.slide.set", projectId: string, slideId?: string, )"
         R"(locale?: string, heading?: string, subheading?: string, plain?: boolean, )"
         R"(plainDevice?: ScreenshotDevice, layout?: LayoutPreset, template?: string, )"
         R"(bullets?: Array<string>, quote?: Partial<ReviewQuote>, chips?: Array<string>, )"
         R"(badge?: string, detail?: Partial<CropRect>, style?: Partial<SlideStyle>, )"
         R"(device?: Partial<DeviceLayer>, notification?: Partial<NotificationCard>, )"
         R"(clearNotification?: boolean, boxes?: Array<Partial<SlideBox> & { remove?: boolean, )"
         R"(order?: string }>, list?: ScreenshotDevice, })"},
        {"pricing.publish",
         R"({ "type": "pricing.publish", projectId: string, productIds?: Array<string>, )"
         R"(approval?: string, })"},
        {"jobs.clear", R"({ "type": "jobs.clear" })"},
        {"updates.install", R"({ "type": "updates.install" })"},
    };
    for (const auto& golden : goldens) {
        EXPECT_EQ(decl_action_member(body, golden.name), golden.printed) << golden.name;
    }
    // Only the two 64-bit counts print the large-integer name.
    std::string other = api::action_union_body("bigint");
    EXPECT_EQ(decl_count_of(other, "bigint"), 2u);
    for (const auto count : {"ratingCount?: bigint", "installs?: bigint"}) {
        const auto at = other.find(count);
        ASSERT_NE(at, std::string::npos) << count;
        other.replace(at + std::string_view(count).size() - 6, 6, "number");
    }
    EXPECT_EQ(other, body);
}

// Every member's fields are the reader's: its names in its order, "?" where the reader fills in a
// default, "| null" where it takes none for an absent or null value.
TEST(ApiDeclarationsTest, ActionMembersDeclareTheFieldsTheCommandReaderTakes) {
    for (std::size_t i = 0; i < std::size(kActionNames); ++i) {
        const auto kind = static_cast<ActionKind>(i);
        const auto declared = api::action_fields(kind);
        const wire::RecordSpec* read = detail::action_payload_spec(kind);
        ASSERT_EQ(declared.size(), read == nullptr ? 0 : read->fields.size()) << kActionNames[i];
        for (std::size_t f = 0; f < declared.size(); ++f) {
            const auto& field = declared[f];
            const auto presence = read->fields[f].presence;
            EXPECT_EQ(field.name, read->fields[f].name) << kActionNames[i];
            EXPECT_EQ(field.optional, presence == wire::Presence::defaulted)
                << kActionNames[i] << " " << field.name;
            EXPECT_EQ(field.type.form == api::TypeForm::nullable,
                      presence == wire::Presence::optional)
                << kActionNames[i] << " " << field.name;
        }
    }
}

TEST(ApiDeclarationsTest, ActionNamesAreReadFromTheActionStretchOnly) {
    struct Case {
        std::string_view text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // Earlier names that begin with "Action" are not the union.
        {"export type ActionBand = { \"type\": \"no\" };\nexport type Action = { \"type\": "
         "\"a.b\" } | { \"type\": \"c\", x: string, };\nexport type After = { \"type\": \"z\" };\n",
         {"a.b", "c"}},
        // Without a following declaration the stretch runs to the end.
        {"export type Action = { \"type\": \"a\" } | { \"type\": \"b\" };\n", {"a", "b"}},
        // Without an `Action` declaration the stretch starts at the beginning.
        {"{ \"type\": \"x\" };\nexport type Later = { \"type\": \"y\" };", {"x"}},
        // Repeated names stay; a piece without a closing quote is taken whole.
        {"export type Action = { \"type\": \"a\" } | { \"type\": \"a\" } | { \"type\": \"open",
         {"a", "a", "open"}},
        {"export type Action = string;\nexport type B = { \"type\": \"x\" };", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_action_names(c.text), c.names) << c.text;
    }
}

TEST(ApiDeclarationsTest, ThePrinterFollowsItsRulesForEveryForm) {
    const api::PrintSettings settings;
    struct TypeCase {
        api::TypeRef type;
        std::string_view printed;
    };
    const TypeCase types[] = {
        {api::plain("string"), "string"},
        {api::nullable("AuditHead"), "AuditHead | null"},
        {api::list("string"), "Array<string>"},
        {api::nullable_list("string"), "Array<string> | null"},
        {api::map_of("Cell"), "{ [key in string]: Cell }"},
        {api::map_of_list("ListingCheck"), "{ [key in string]: Array<ListingCheck> }"},
        {api::big(), "number"},
        {api::nullable_big(), "number | null"},
        {api::literal("Partial<Settings>"), "Partial<Settings>"},
    };
    for (const auto& c : types) {
        std::string out;
        api::append_type(out, c.type, settings);
        EXPECT_EQ(out, c.printed);
    }
    api::PrintSettings other;
    other.large_integer = "bigint";
    other.map_values_optional = true;
    std::string out;
    api::append_type(out, api::map_of("string"), other);
    api::append_type(out, api::nullable_big(), other);
    EXPECT_EQ(out, "{ [key in string]?: string }bigint | null");

    // Tagged unions: the tag item carries a comma only when fields follow it.
    const api::Field apple[] = {{"keyId", api::plain("string")},
                                api::optional_field("label", api::plain("string"))};
    const api::Variant variants[] = {{"apple", apple}, {"google", {}}};
    out.clear();
    api::append_tagged_union_body(out, "store", variants, settings);
    EXPECT_EQ(out,
              R"({ "store": "apple", keyId: string, label?: string, } | { "store": "google" })");

    // An intersection joint inside an object body becomes one space.
    const api::Field joined[] = {{"a", api::literal("X } & { b: Y")}};
    out.clear();
    api::append_object_body(out, joined, settings);
    EXPECT_EQ(out, "{ a: X b: Y, }");
}

}  // namespace
}  // namespace vorlaquin::engine
