#include "vorlaquin/rules/action_key.hpp"

#include <gtest/gtest.h>

namespace vorlaquin::rules {
namespace {

TEST(ActionKey, NormalizesSpacesAndCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"  Sleep   Sounds\tApp ", "sleep sounds app"},
        {"", ""},
        {" \u3000 ", ""},
        {"\u00c9t\u00c9\u00a0Plage", "\u00e9t\u00e9 plage"},
        {"\u0394\u0399\u0391", "\u03b4\u03b9\u03b1"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(normalize_key(in), out) << in;
    EXPECT_EQ(action_key(" DE ", "White  Noise"), (ActionKey{"de", "white noise"}));
}

}  // namespace
}  // namespace vorlaquin::rules
