#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vorlaquin/engine/optimizer/compose_rationale.hpp"

namespace vorlaquin::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::uint64_t> rationale_numbers(std::string_view text) {
    std::vector<std::uint64_t> numbers;
    for (const OptionMention& m : option_mentions(text)) numbers.push_back(m.number);
    return numbers;
}

TEST(ComposeRationale, OptionMentions) {
    struct Case {
        const char* text;
        std::vector<std::uint64_t> numbers;
    };
    const Case cases[] = {
        {"option#2", {2}},
        {"Options 2 and 3", {2}},
        {"option  # 4", {4}},
        {"adoption 3", {3}},
        {"option2", {}},
        {"OPTION 1, option 99999999999999999999", {1}},
        {"option 12 then option #0", {12, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(rationale_numbers(c.text), c.numbers) << c.text;
    EXPECT_THAT(option_mentions("See option 12."), ElementsAre(OptionMention{11, 13, 12}));
}

TEST(ComposeRationale, SplitSentences) {
    EXPECT_THAT(split_sentences("Version 2.0 is out! Try it?  Rest"),
                ElementsAre("Version 2.0 is out!", "Try it?", "Rest"));
    EXPECT_THAT(split_sentences("  "), IsEmpty());
    EXPECT_THAT(split_sentences("One.\tTwo."), ElementsAre("One.", "Two."));
}

TEST(ComposeRationale, RenumbersKeptOptionsAndDropsTheRest) {
    const std::vector<std::size_t> kept{0, 2};
    const std::string text =
        "Option 1 keeps the name. Option 2 tries a new name. Option 3 adds sleep words. "
        "We recommend option 3.";
    EXPECT_EQ(clean_rationale(text, kept, 3, 2), "Option 4 keeps the name. Option 5 adds sleep words.");
    // "option#2" and "adoption 3" count as mentions; "option2" does not.
    EXPECT_EQ(clean_rationale("Look at option#2. The adoption 3 is broad. See option2.", kept, 3, 0),
              "The adoption 5 is broad. See option2.");
    // A RECOMMENDATION sentence goes whatever the numbering.
    EXPECT_EQ(clean_rationale("RECOMMENDATION: the first. Plain text.", kept, 0, 0), "Plain text.");
    // An empty kept list drops every sentence that names an option.
    EXPECT_EQ(clean_rationale("Option 1 is fine. Nothing else.", {}, 0, 0), "Nothing else.");
}

TEST(ComposeRationale, ZeroBasedNumberingIsDetected) {
    const std::vector<std::size_t> kept{0, 1};
    // A mention of option 0 anywhere: numbered from zero.
    EXPECT_EQ(clean_rationale("Option 0 is short. Option 1 is long.", kept, 0, 0),
              "Option 1 is short. Option 2 is long.");
    // The recommending sentence names the recommended index but not the next one.
    EXPECT_EQ(clean_rationale("I recommend option 1. Option 1 is long.", kept, 0, 1),
              "Option 2 is long.");
    EXPECT_EQ(clean_rationale("I recommend option 2. Option 1 is long.", kept, 0, 1),
              "Option 1 is long.");
    EXPECT_EQ(renumber_sentence("Option 0 is short.", false, kept, 0), std::nullopt);
}

TEST(ComposeRationale, BlankLinesCollapse) {
    const std::vector<std::size_t> kept{0};
    EXPECT_EQ(clean_rationale("\n\nFirst.\n\n\n\nSecond.\n\n", kept, 0, 0), "First.\n\nSecond.");
    EXPECT_EQ(clean_rationale("Option 2 only.\n\nOption 3 too.", kept, 0, 0), "");
}

}  // namespace
}  // namespace vorlaquin::engine
