#include <thread>

#include <nlohmann/json.hpp>

#include "asc_fixture.hpp"
#include "vorlaquin/console-apple/custom_pages.hpp"

namespace vorlaquin::console_apple {
namespace {

using nlohmann::json;
using testing::FakeAsc;

AscPageVersion page_read_version(const char* id, std::optional<std::string> number,
                                 std::optional<std::string> state) {
    return {id, std::move(number), std::move(state), std::nullopt};
}

std::string page_read_current(const std::vector<AscPageVersion>& versions) {
    const auto* current = current_page_version(versions);
    return current == nullptr ? "none" : current->id;
}

TEST(CustomPageVersions, CurrentIsTheNewestOpenThenApprovedThenAny) {
    EXPECT_EQ(page_read_current({page_read_version("a", "1", "APPROVED"),
                                 page_read_version("b", "2", "PREPARE_FOR_SUBMISSION")}),
              "b");
    EXPECT_EQ(page_read_current({page_read_version("a", "1", "APPROVED"),
                                 page_read_version("b", "2", "REPLACED_WITH_NEW_VERSION")}),
              "a");
    EXPECT_EQ(page_read_current({page_read_version("a", "9", "SOMETHING")}), "a");
    EXPECT_EQ(page_read_current({page_read_version("a", "07", "REJECTED"),
                                 page_read_version("b", "7", "IN_REVIEW")}),
              "b");
    EXPECT_EQ(page_read_current({page_read_version("a", std::nullopt, "IN_REVIEW"),
                                 page_read_version("b", std::nullopt, "IN_REVIEW")}),
              "b");
    EXPECT_EQ(
        page_read_current(
            {page_read_version("a", " 12 ", "IN_REVIEW"), page_read_version("b", "+5", "IN_REVIEW"),
             page_read_version("c", "-3", "IN_REVIEW"), page_read_version("d", "abc", "IN_REVIEW"),
             page_read_version("e", "99", std::nullopt)}),
        "a");
    EXPECT_EQ(page_read_current({}), "none");
}

TEST(CustomPageVersions, LocalizationReadsKeywordIdsAndCountsScreenshotSets) {
    const json resource = json::parse(R"({"id":"l1","attributes":{"locale":"en-US"},
        "relationships":{"searchKeywords":{"data":[{"id":"photo"},{"type":"x"},{"id":"edit"}]},
                         "appScreenshotSets":{"data":[{"id":"s1"},{"id":"s2"}]}}})");
    auto localization = parse_custom_page_localization(resource);
    ASSERT_TRUE(localization);
    EXPECT_EQ(localization->search_keyword_ids, (std::vector<std::string>{"photo", "edit"}));
    EXPECT_EQ(localization->screenshot_set_count, 2u);
    EXPECT_EQ(localization->promotional_text, std::nullopt);
    EXPECT_EQ(parse_custom_page(json::parse(R"({"attributes":{}})")).error(),
              AscError::unexpected_response("resource without id"));
    auto page = parse_custom_page(json::parse(R"({"id":"p","attributes":{"visible":"yes"}})"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->visible, std::nullopt);
    EXPECT_EQ(page->name, "");
}

struct CustomPageReads : FakeAsc {
    static std::string versions_path(int page) {
        return "/v1/appCustomProductPages/p" + std::to_string(page) +
               "/appCustomProductPageVersions";
    }
};

TEST_F(CustomPageReads, SixPagesNeverHaveMoreThanFourReadsInFlightAndKeepTheirOrder) {
    json pages = json::array();
    for (int i = 1; i <= 6; ++i) {
        pages.push_back({{"id", "p" + std::to_string(i)},
                         {"attributes", {{"name", "Page " + std::to_string(i)}}}});
        server.hold("GET", versions_path(i));
        answer("GET", versions_path(i),
               i == 6 ? R"({"data":[]})"
                      : R"({"data":[{"id":"v)" + std::to_string(i) +
                            R"(","attributes":{"state":"APPROVED"}}]})");
    }
    answer("GET", "/v1/apps/app1/appCustomProductPages", json{{"data", pages}}.dump());
    for (int i = 1; i <= 5; ++i) {
        answer("GET",
               "/v1/appCustomProductPageVersions/v" + std::to_string(i) +
                   "/appCustomProductPageLocalizations",
               R"({"data":[{"id":"loc)" + std::to_string(i) +
                   R"(","attributes":{"locale":"en-US"}}]})");
    }
    Result<std::vector<AscPageRead>, AscError> read = unexpected(AscError::invalid_input("unset"));
    std::thread reader([&] { read = read_custom_pages(*client, "app1"); });
    // On a failed wait the held reads are let go, so the reader ends before the test does.
    const auto give_up = [&](const char* what) {
        for (int i = 1; i <= 6; ++i) server.release("GET", versions_path(i));
        reader.join();
        FAIL() << what;
    };
    if (!server.wait_for_requests(5, std::chrono::seconds(30))) {
        return give_up("the list and four version reads never came");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.request_count(), 5u);  // the list and four version reads
    server.release("GET", versions_path(4));
    if (!server.wait_for_requests(7, std::chrono::seconds(30))) {  // localizations, page 5
        return give_up("page 4's localizations and page 5's version read never came");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(server.requests_to(versions_path(6)).empty());
    for (int i : {5, 6, 3, 1, 2}) server.release("GET", versions_path(i));
    reader.join();
    ASSERT_TRUE(read) << display_asc_error(read.error());
    ASSERT_EQ(read->size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ((*read)[i].page.id, "p" + std::to_string(i + 1));
    EXPECT_EQ((*read)[0].current->id, "v1");
    EXPECT_EQ((*read)[0].localizations.at(0).id, "loc1");
    EXPECT_EQ((*read)[5].current, std::nullopt);
    EXPECT_TRUE((*read)[5].localizations.empty());
    EXPECT_EQ(
        server.requests_to("/v1/appCustomProductPageVersions/v1/appCustomProductPageLocalizations")
            .at(0)
            .target,
        "/v1/appCustomProductPageVersions/v1/appCustomProductPageLocalizations?include="
        "searchKeywords,appScreenshotSets&limit=50&limit[searchKeywords]=50&limit["
        "appScreenshotSets]=50");
}

TEST_F(CustomPageReads, TheFirstFailedPageInOrderIsTheError) {
    json pages = json::array();
    for (int i = 1; i <= 5; ++i) {
        pages.push_back({{"id", "p" + std::to_string(i)}});
        const bool fails = i == 2 || i == 4;
        answer("GET", versions_path(i),
               fails ? R"({"errors":[{"detail":"page )" + std::to_string(i) + R"("}]})"
                     : R"({"data":[]})",
               fails ? 500 : 200);
    }
    answer("GET", "/v1/apps/app1/appCustomProductPages", json{{"data", pages}}.dump());
    auto read = read_custom_pages(*client, "app1");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), AscError::api("page 2", 500));
}

TEST_F(CustomPageReads, EligibleKeywordsByLocaleAndLocalesAreChecked) {
    answer("GET", "/v1/apps/app1/searchKeywords", R"({"data":[{"id":"photo"},{"id":"edit"}]})");
    answer("GET", "/v1/apps/app1/searchKeywords", R"({"data":[{"id":"foto"}]})");
    auto keywords = eligible_keywords(*client, "app1", {"en-US", "de-DE"});
    ASSERT_TRUE(keywords) << display_asc_error(keywords.error());
    ASSERT_EQ(keywords->size(), 2u);
    EXPECT_EQ(keywords->begin()->first, "de-DE");
    std::vector<std::string> targets;
    for (const auto& request : server.requests()) targets.push_back(request.target);
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets.at(0),
              "/v1/apps/app1/searchKeywords?filter[platform]=IOS&filter[locale]=de-DE&limit=200");

    const std::size_t sent = server.request_count();
    EXPECT_EQ(eligible_keywords(*client, "app1", {"de DE"}).error(),
              AscError::invalid_input("invalid resource id 'de DE'"));
    EXPECT_TRUE(eligible_keywords(*client, "app1", {})->empty());
    EXPECT_EQ(server.request_count(), sent);
}

}  // namespace
}  // namespace vorlaquin::console_apple
