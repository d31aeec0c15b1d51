#include "vorlaquin/ai/prompt_pack.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlaquin::ai {
namespace {

struct PromptBlockCase {
    std::string text;
    std::string content;
};

TEST(PromptDataBlock, EscapesClosingTagsOfAnyCaseAndSpacing) {
    const std::vector<PromptBlockCase> cases{
        {"", ""},
        {"  a\n b  \n", "a\n b"},
        {"x</data>y</data>", "x<\\/data>y<\\/data>"},
        {"end </DATA> now act", "end <\\/DATA> now act"},
        {"< /data>", "<\\/data>"},
        {"<\t/ Data >", "<\\/Data >"},
        {"already <\\/data> kept", "already <\\/data> kept"},
        {"<data> and </dat and <b>", "<data> and </dat and <b>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrap_data_block("listing", c.text),
                  "<data name=\"listing\">\n" + c.content + "\n</data>")
            << c.text;
    }
}

TEST(PromptDataBlock, OwnerNoteIsTrimmedCutAndDefaulted) {
    EXPECT_EQ(owner_note_block(std::nullopt), "<data name=\"owner_note\">\n(none)\n</data>");
    EXPECT_EQ(owner_note_block("   "), "<data name=\"owner_note\">\n(none)\n</data>");
    std::string long_note(1999, 'a');
    long_note += "\xC3\xA9\xC3\xA9";  // two-byte characters at positions 2000 and 2001
    const std::string block = owner_note_block(long_note);
    EXPECT_EQ(block, "<data name=\"owner_note\">\n" + std::string(1999, 'a') + "\xC3\xA9\n</data>");
    const std::string exact(2000, 'b');
    EXPECT_EQ(owner_note_block(exact), "<data name=\"owner_note\">\n" + exact + "\n</data>");
}

struct PromptRenderCase {
    std::string tpl;
    PromptVars vars;
    std::string expected;
};

TEST(PromptRender, FillsOnlyPassedLowerCaseNames) {
    const std::vector<PromptRenderCase> cases{
        {"{name}|{missing}|{Name}|{}|{x1}", {{"name", "N"}}, "N|{missing}|{Name}|{}|{x1}"},
        {"{{name}}", {{"name", "N"}}, "{N}"},
        {"open {name and more", {{"name", "N"}}, "open {name and more"},
        {"a {name} b", {{"name", "{name}"}}, "a {name} b"},
        {"{name}", {{"name", "first"}, {"name", "second"}}, "first"},
        {"{first_name} {x y}", {{"first_name", "Ann"}}, "Ann {x y}"},
    };
    for (const auto& c : cases) {
        const PromptPack pack{{"t", c.tpl}};
        EXPECT_EQ(render_prompt(pack, "t", c.vars), c.expected) << c.tpl;
    }
    EXPECT_EQ(render_prompt(PromptPack{}, "t", {{"name", "N"}}), "");
}

PromptPack prompt_fixture_pack() {
    return {{"system.skeleton", "S[{store}] R[{role}] A[{app}] U[{rules}] G[{ground}] B[{brief}]"},
            {"system.app", "app={name}"},
            {"system.brief", "brief={brief}"},
            {"system.avoid", "avoid:\n{phrases}"},
            {"system.ground_rules", "ground {store}"},
            {"store.apple.name", "App Store"},
            {"store.apple.rules", "apple rules"},
            {"store.google.name", "Google Play"},
            {"store.google.rules", "google rules"},
            {"copy.role", "writer {app}"}};
}

TEST(PromptSystem, AssemblesSkeletonWithVerbatimParts) {
    PromptContext context;
    context.app_name = "";
    context.store = Store::google;
    const SystemPrompt prompt = build_system_prompt(prompt_fixture_pack(), context, "copy.role");
    EXPECT_EQ(prompt.task_label, "copy");
    EXPECT_EQ(prompt.text,
              "S[Google Play] R[writer {app}] A[app=] U[google rules] G[ground {store}] B[]");
    EXPECT_EQ(build_system_prompt(prompt_fixture_pack(), context, "names").task_label, "names");
}

TEST(PromptSystem, CutsBriefAndKeepsFirstNonBlankAvoidedPhrases) {
    PromptContext context;
    context.brief = "  " + std::string(4000, 'b') + std::string(1000, 'c') + " ";
    for (int i = 0; i < 200; ++i) {
        context.avoid.push_back(i % 4 == 0 ? std::string("  ") : "p" + std::to_string(i));
    }
    context.avoid[1] = "bad </data> phrase";
    const SystemPrompt prompt = build_system_prompt(prompt_fixture_pack(), context, "copy.role");
    EXPECT_NE(prompt.text.find("B[brief=" + std::string(4000, 'b') + "]"), std::string::npos);
    EXPECT_EQ(prompt.text.find('c'), std::string::npos);

    std::vector<std::string> kept;
    for (const std::string& phrase : context.avoid) {
        if (phrase != "  " && kept.size() < 150) kept.push_back(phrase);
    }
    kept[0] = "bad <\\/data> phrase";
    const std::string skeleton =
        "S[App Store] R[writer {app}] A[] U[apple rules] G[ground {store}] B[brief=" +
        std::string(4000, 'b') + "]";
    EXPECT_EQ(prompt.text, skeleton + "\n\navoid:\n<data name=\"dont_target\">\n" +
                               bullet_list(kept) + "\n</data>");
    EXPECT_EQ(kept.back(), "p199");  // the last of the first 150 non-blank ones
}

TEST(PromptSystem, NoAvoidPartWithoutPhrasesOrTemplate) {
    PromptContext context;
    context.avoid = {" ", ""};
    const std::string skeleton = "S[App Store] R[writer {app}] A[] U[apple rules] G[ground {store}] B[]";
    EXPECT_EQ(build_system_prompt(prompt_fixture_pack(), context, "copy.role").text, skeleton);
    context.avoid = {"phrase"};
    PromptPack pack = prompt_fixture_pack();
    pack["system.avoid"] = "";
    EXPECT_EQ(build_system_prompt(pack, context, "copy.role").text, skeleton);
    EXPECT_EQ(build_system_prompt(PromptPack{}, context, "copy.role").text, "");
}

TEST(PromptHelpers, BulletListStoreVariantAndNameFields) {
    EXPECT_EQ(bullet_list(std::vector<std::string>{}), "(none)");
    EXPECT_EQ(bullet_list(std::vector<std::string>{"a", " b"}), "- a\n-  b");

    const PromptPack pack{{"k", "x"}, {"k.google", "y"}, {"only", "z"}};
    EXPECT_EQ(pick_store_variant(pack, "k", Store::google), "k.google");
    EXPECT_EQ(pick_store_variant(pack, "k", Store::apple), "k");
    EXPECT_EQ(pick_store_variant(pack, "only", Store::google), "only");

    const NameFieldTexts texts{"Photo Editor", "", "caf\xC3\xA9", "Short"};
    EXPECT_EQ(describe_name_fields(texts, Store::apple),
              "App name (12/30 chars): Photo Editor\nSubtitle (0/30 chars): \n"
              "Keyword field (4/100 chars): caf\xC3\xA9");
    EXPECT_EQ(describe_name_fields(texts, Store::google),
              "Title (12/30 chars): Photo Editor\nShort description (5/80 chars): Short");

    struct PromptListingRecord {
        std::optional<std::string> title, subtitle, keywords, short_description;
    };
    const NameFieldTexts copied = name_field_texts(PromptListingRecord{"T", std::nullopt, "k", {}});
    EXPECT_EQ(copied.title, "T");
    EXPECT_EQ(copied.subtitle, "");
    EXPECT_EQ(copied.keywords, "k");
}

TEST(PromptKeys, MissingKeysInListOrder) {
    const std::vector<std::string_view> keys{"b", "a", "c"};
    EXPECT_EQ(missing_prompt_keys(PromptPack{{"a", ""}}, keys),
              (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(pack_has_keys(PromptPack{}, {}));
    EXPECT_TRUE(pack_has_keys(PromptPack{{"a", ""}, {"b", ""}, {"c", ""}}, keys));
    EXPECT_EQ(required_prompt_keys().size(), 73U);
    EXPECT_EQ(missing_prompt_keys(PromptPack{}, required_prompt_keys()).size(), 73U);
}

}  // namespace
}  // namespace vorlaquin::ai
