#include "vorlaquin/netkit/form.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::netkit {
namespace {

TEST(FormDecode, ReadsPlusPercentEscapesAndLeavesBrokenEscapes) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a+b", "a b"},   {"i%64", "id"}, {"%2b%2B", "++"},
        {"100%", "100%"}, {"%4", "%4"},   {"%zz1", "%zz1"},
        {"%41", "A"},     {"", ""},       {"caf%C3%A9", "caf\xc3\xa9"},
    };
    for (const auto& [text, decoded] : cases) EXPECT_EQ(form_decode(text), decoded) << text;
}

TEST(FormDecode, UndoesFormEncode) {
    const std::string text = "Photo Editor & more/100% *-._ \xc3\xa9";
    EXPECT_EQ(form_decode(form_encode(text)), text);
}

TEST(FormDecodePairs, SplitsAtAmpersandsAndTheFirstEquals) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(form_decode_pairs("id=12&&i%64=a+b&flag&x=1=2&=v"),
              (Pairs{{"id", "12"}, {"id", "a b"}, {"flag", ""}, {"x", "1=2"}, {"", "v"}}));
    EXPECT_TRUE(form_decode_pairs("").empty());
    EXPECT_TRUE(form_decode_pairs("&&").empty());
}

}  // namespace
}  // namespace vorlaquin::netkit
