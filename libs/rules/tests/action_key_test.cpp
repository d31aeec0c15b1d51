#include "vorlaquin/rules/action_key.hpp"
#include "vorlaquin/rules/action_registry.hpp"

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

TEST(ActionFingerprint, HashesTheNormalisedIdentity) {
    EXPECT_EQ(action_fingerprint("push_top10", Store::apple, "123", "us", "photo editor"),
              "329ce04d94584592");
    // Case and runs of spaces do not matter; the store and every part do.
    EXPECT_EQ(action_fingerprint("push_top10", Store::apple, "123", " US", "Photo   Editor "),
              "329ce04d94584592");
    const std::string base = action_fingerprint("push_top10", Store::apple, "123", "us", "x");
    EXPECT_NE(action_fingerprint("push_top10", Store::google, "123", "us", "x"), base);
    EXPECT_NE(action_fingerprint("defend_top10", Store::apple, "123", "us", "x"), base);
    // An empty part still counts its label and markers: moving text between parts changes it.
    EXPECT_NE(action_fingerprint("push_top10", Store::apple, "123", "", "usx"),
              action_fingerprint("push_top10", Store::apple, "123", "us", "x"));
    EXPECT_EQ(base.size(), 16u);
}

}  // namespace
}  // namespace vorlaquin::rules
