#include <gtest/gtest.h>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/popularity/import.hpp"
#include "vorlaquin/popularity/imported_source.hpp"

namespace vorlaquin::popularity {
namespace {

struct ImportTest : ::testing::Test {
    ManualClock clock;

    PopularityImport parse(std::string_view content, std::string_view country = "us") {
        auto parsed = parse_popularity_import(clock, content, Store::apple, country);
        if (!parsed) ADD_FAILURE() << display_popularity_error(parsed.error());
        return parsed ? std::move(*parsed) : PopularityImport{};
    }
    std::string failure(std::string_view content, std::string_view country = "us") {
        auto parsed = parse_popularity_import(clock, content, Store::apple, country);
        return parsed ? "ok" : parsed.error().message;
    }
    using Summary = std::vector<std::tuple<std::string, std::string, double, int>>;
    static Summary summary(const PopularityImport& import) {
        Summary out;
        for (const auto& r : import.rows) out.emplace_back(r.country, r.phrase, r.raw, r.score);
        return out;
    }
};

TEST_F(ImportTest, FindsTheHeaderWithinTenLines) {
    auto import = parse("Exported by a tool\nSecond title\nKeyword,Popularity\nphoto,45.5\n,3\n");
    EXPECT_EQ(summary(import), (Summary{{"us", "photo", 45.5, 46}}));
    EXPECT_EQ(import.warnings, (std::vector<ImportWarning>{{"empty keyword", 5}}));
    EXPECT_FALSE(import.volume_scale);
    EXPECT_EQ(import.rows[0].fetched_at, clock.now());
    EXPECT_EQ(import.rows[0].source, PopularitySource::imported);

    std::string late;
    for (int i = 0; i < 10; ++i) late += "title\n";
    EXPECT_EQ(failure(late + "Keyword,Popularity\nphoto,4\n"),
              "could not find a keyword column and a popularity/volume column");
    EXPECT_EQ(failure(""), "could not find a keyword column and a popularity/volume column");
}

TEST_F(ImportTest, MapsHeaderAliases) {
    const std::vector<
        std::tuple<std::vector<std::string>, std::size_t, std::size_t, ScoreColumnKind>>
        cases = {
            {{"Term", "Keyword", "Score"}, 1, 2, ScoreColumnKind::popularity},
            {{"Keyword", "Search Popularity", "Volume"}, 0, 1, ScoreColumnKind::popularity},
            {{"\uFEFFSearch_Term", "Avg. Monthly Searches"}, 0, 1, ScoreColumnKind::volume},
            {{"keyword", "Search_Popularity_1to100"}, 0, 1, ScoreColumnKind::popularity},
        };
    for (const auto& [cells, keyword, score, kind] : cases) {
        auto columns = map_import_columns(cells);
        ASSERT_TRUE(columns) << cells[0];
        EXPECT_EQ(columns->keyword, keyword);
        EXPECT_EQ(columns->score, score);
        EXPECT_EQ(columns->score_kind, kind);
    }
    EXPECT_EQ(map_import_columns({"Country/Region", "Query", "\uFEFF Traffic "})->score_label,
              "Traffic");
    EXPECT_FALSE(map_import_columns({"Keyword", "Rank"}));
}

TEST_F(ImportTest, ReadsNumbersInTheirLocalForms) {
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"1.234", 1234},       {"12.345.678", 12345678},
        {"0.500", 500},        {"2.5", 2.5},
        {"1.2345", 1.2345},    {"1 200", 1200},
        {"3k", 3000},          {"1.5K", 1500},
        {"2m", 2e6},           {"1,000", 1000},
        {"7\u00a0000", 7000},  {"n/a", std::nullopt},
        {"-5", std::nullopt},  {"", std::nullopt},
        {"inf", std::nullopt}, {"-0", 0}};
    for (const auto& [text, value] : cases) EXPECT_EQ(parse_import_number(text), value) << text;
}

TEST_F(ImportTest, SemicolonsTabsAndCountries) {
    auto import = parse(
        "Keyword;Volume;Country\nphoto;1.234;GB\nvideo;n/a;\nmusic;10;UK1\n"
        "art;-5;\nsong;3k;\n");
    EXPECT_EQ(summary(import), (Summary{{"gb", "photo", 1234, 44}, {"us", "song", 3000, 50}}));
    EXPECT_EQ(import.warnings, (std::vector<ImportWarning>{{"no numeric value in 'n/a'", 3},
                                                           {"unrecognised country 'UK1'", 4},
                                                           {"no numeric value in '-5'", 5}}));
    EXPECT_TRUE(import.volume_scale);
    EXPECT_EQ(import.columns.score_label, "Volume");

    // More tabs than commas: tab-separated; a quoted field keeps its delimiter.
    auto tabs = parse("Keyword\tPopularity\n\"photo, editor\"\t\"5\"\n");
    EXPECT_EQ(summary(tabs), (Summary{{"us", "photo, editor", 5, 5}}));
}

TEST_F(ImportTest, OneValueAboveAHundredSwitchesToVolumes) {
    auto import = parse("Keyword,Popularity\nphoto,40\nvideo,101\n");
    EXPECT_TRUE(import.volume_scale);
    EXPECT_EQ(summary(import), (Summary{{"us", "photo", 40, 23}, {"us", "video", 101, 29}}));
}

TEST_F(ImportTest, LaterDuplicatesWinWhole) {
    auto import = parse(
        "Keyword,Score,Country\nPhoto Editor,10,us\nvideo,5,us\nphoto editor,3,de\n"
        "photo  editor,20,us\n");
    EXPECT_EQ(summary(import), (Summary{{"us", "video", 5, 5},
                                        {"de", "photo editor", 3, 3},
                                        {"us", "photo  editor", 20, 20}}));
}

TEST_F(ImportTest, DecodesUtf16LikeItsUtf8Twin) {
    const std::string utf8 = "Keyword\tPopularity\nfotoğraf\t45\n𝄞 music\t7\n";
    std::string utf16 = "\xFF\xFE";
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = decode_utf8(utf8, pos);
        auto unit = [&](char16_t u) {
            utf16.push_back(static_cast<char>(u & 0xFF));
            utf16.push_back(static_cast<char>(u >> 8));
        };
        if (c >= 0x10000) {
            unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(c));
        }
    }
    EXPECT_EQ(summary(parse(utf16)), summary(parse(utf8)));
    EXPECT_EQ(summary(parse("\xEF\xBB\xBF" + utf8)), summary(parse(utf8)));
    EXPECT_EQ(failure(std::string("\xFF\xFE\x00\xD8", 4)), "file is not valid UTF-16 text");
    EXPECT_EQ(failure("\xEF\xBB\xBF\xC3"), "file is not valid UTF-8 text");
    EXPECT_EQ(failure("Keyword,Score\n\xC3\x28,1\n"), "file is not UTF-8 or UTF-16 text");
}

TEST_F(ImportTest, RefusesOversizedFilesAndBadCountries) {
    const std::string big(52'428'801, 'a');
    EXPECT_EQ(failure("Keyword,Score\nphoto,1\n", "usa"),
              "'usa' is not an ISO alpha-2 country code");
    auto header_only = parse("Keyword,Volume\n");
    EXPECT_TRUE(header_only.rows.empty());
    EXPECT_TRUE(header_only.volume_scale);
    auto refused = parse_popularity_import(clock, big, Store::apple, "us");
    EXPECT_EQ(display_popularity_error(refused.error()), "invalid input: file exceeds 50 MB");
}

PopularityRow stored(std::string country, Store store, std::string phrase, std::uint8_t score) {
    return {std::move(country),         store, std::move(phrase), score * 10.0, UtcTime{},
            PopularitySource::imported, score};
}

TEST(ImportedPopularityProvider, AnswersFromTheStoredRows) {
    ImportedPopularityProvider provider(
        {stored("us", Store::apple, "photo editor", 40), stored("us", Store::apple, "VIDEO", 30),
         stored("us", Store::apple, "video", 35), stored("us", Store::google, "music", 20)});
    EXPECT_EQ(provider.status(), (SourceHealth{SourceHealth::State::ok, "3 imported keywords"}));
    EXPECT_EQ(provider.test(), provider.status());

    auto fetched =
        provider.fetch({"US", Store::apple, {"Photo  Editor", "Video", "video", "music"}, {}});
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->rows.size(), 2u);
    EXPECT_EQ(fetched->rows[0], stored("us", Store::apple, "Photo  Editor", 40));
    EXPECT_EQ(fetched->rows[1], stored("us", Store::apple, "Video", 35));
    EXPECT_EQ(fetched->unreported, std::vector<std::string>{"music"});
    EXPECT_EQ(fetched->source, PopularitySource::imported);

    auto elsewhere = provider.fetch({" us", Store::apple, {"video", " "}, {}});
    EXPECT_TRUE(elsewhere->rows.empty());
    EXPECT_EQ(elsewhere->unreported, std::vector<std::string>{"video"});
}

}  // namespace
}  // namespace vorlaquin::popularity
