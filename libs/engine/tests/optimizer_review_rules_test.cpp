// The final review's in-memory rules: text operations, findings decoding, applying and checking
// fixes, ordering findings, settling the recheck and the guard of the searches a locale wins.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/engine/optimizer/review/review_findings.hpp"
#include "vorlaquin/engine/optimizer/review/review_guard.hpp"
#include "vorlaquin/engine/optimizer/review/review_pass.hpp"
#include "vorlaquin/engine/optimizer/review/review_rules.hpp"
#include "vorlaquin/engine/wire/value.hpp"

namespace vorlaquin::engine {
namespace {

using rules::ListingField;

ReviewIssue rule_issue(std::string locale, ListingField field, ReviewSeverity severity,
                       ReviewSource source, IssueEdit edit, std::string problem = "p") {
    ReviewIssue issue;
    issue.locale = std::move(locale);
    issue.field = field;
    issue.severity = severity;
    issue.source = source;
    issue.edit = std::move(edit);
    issue.problem = std::move(problem);
    return issue;
}

ReviewChange fix_change(std::string locale, ListingField field, std::string after) {
    ReviewChange change;
    change.locale = std::move(locale);
    change.field = field;
    change.after = std::move(after);
    change.reason = "r";
    change.severity = ReviewSeverity::must;
    change.applied = true;
    return change;
}

TEST(ReviewTextOps, PaddedTokensAndSubscriptionTerms) {
    EXPECT_EQ(padded_tokens(""), "  ");
    EXPECT_EQ(padded_tokens("Photo Editors"), padded_tokens("photo editor"));
    struct Case {
        Store store;
        std::string text;
        std::vector<std::string_view> want;
    };
    const std::vector<Case> cases = {
        {Store::apple, "Manage it in Account Settings", {"account settings"}},
        {Store::google, "Manage it in account settings", {"account settings"}},
        {Store::apple, "via iTunes with your Apple ID", {"apple id", "itunes"}},
        {Store::apple, "billed by Google Play", {}},
        {Store::google, "billed by the App Store", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(subscription_terms_in(c.store, c.text), c.want) << c.text;

    EXPECT_EQ(join_present_texts({std::nullopt, std::nullopt, "c", std::nullopt, "e"}), "c\ne");
    EXPECT_EQ(links_in_texts({std::nullopt, "see https://a.example/x. and http://b.example"}),
              (std::vector<std::string>{"https://a.example/x", "http://b.example"}));
}

TEST(ReviewTextOps, ChangedFixedTextsAndOverlay) {
    const std::vector<FieldText> texts = {
        {"de-DE", "alt", ReviewPart::names, ListingField::title},
        {"de-DE", "sub", ReviewPart::names, ListingField::subtitle},
        {"fr-FR", "t", ReviewPart::names, ListingField::title}};
    ReviewFixes fixes;
    fixes[{"de-DE", ListingField::title}] = {"alt", "neu"};
    fixes[{"de-DE", ListingField::subtitle}] = {"sub", "sub"};
    fixes[{"FR-fr", ListingField::title}] = {"t", "u"};
    const auto changed = changed_fixed_texts(texts, fixes);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].text, "neu");
    const auto overlaid = overlay_fixed_texts(fixes, texts);
    EXPECT_EQ(overlaid[0].text, "neu");
    EXPECT_EQ(overlaid[2].text, "t");
}

TEST(ReviewFixesApply, EditsOfEachKind) {
    struct Case {
        ListingField field;
        std::string current;
        IssueEdit edit;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {ListingField::keywords, "a, b ,c", IssueReplace{"B", ""}, "a,c"},
        {ListingField::keywords, "a, b ,c", IssueReplace{"x", ""}, std::nullopt},
        {ListingField::keywords, "a,,b", IssueReplace{" a ", "z"}, "z,b"},
        {ListingField::description, "Great app , really .", IssueReplace{"really", ""},
         "Great app,."},
        {ListingField::description, "free and Free", IssueReplace{"Free", "Gratis"},
         "free and Gratis"},
        {ListingField::subtitle, "free", IssueReplace{"Free", ""}, std::nullopt},
        {ListingField::subtitle, "a  b a", IssueReplace{"a", "c"}, "c  b a"},
        {ListingField::subtitle, "abc", IssueReplace{"  ", ""}, std::nullopt},
        {ListingField::title, "old", IssueRewrite{"  New name "}, "New name"},
        {ListingField::title, "old", IssueFlagOnly{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apply_issue_edit(c.field, c.current, c.edit), c.want) << c.current;
    }
}

TEST(ReviewFixesCheck, FirstFailingRuleWins) {
    const FixCheckContext apple{{"Lumo"}, {"cheap photo"}, Store::apple};
    const FixCheckContext no_store{{}, {}, std::nullopt};
    struct Case {
        const FixCheckContext* context;
        ListingField field;
        std::string old_text;
        std::string new_text;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {&apple, ListingField::title, "x", std::string(31, 'a'),
         "the fix is 31 characters (max 30)"},
        {&apple, ListingField::title, "x", std::string(30, 'a'), std::nullopt},
        {&apple, ListingField::title, "x", "ééééééééééééééééééééééééééééé\u00e9", std::nullopt},
        {&apple, ListingField::title, "x", "   ", "the fix leaves the name empty"},
        {&apple, ListingField::subtitle, "x", "   ", std::nullopt},
        {&apple, ListingField::description, "Cancel in your Account Settings.", "Cancel any time.",
         "the fix removes \"account settings\", which subscription terms must name"},
        {&no_store, ListingField::description, "Cancel in your account settings.", "Cancel.",
         std::nullopt},
        {&apple, ListingField::subtitle, "Lumo photo", "Photo tools",
         "the fix drops the brand \"Lumo\""},
        {&apple, ListingField::subtitle, "photo tools", "LUMO photo tools", std::nullopt},
        {&apple, ListingField::subtitle, "photo tools", "cheap photos",
         "the fix adds \"cheap photo\" from the don't-target list"},
        {&apple, ListingField::subtitle, "cheap photo fun", "cheap photo tools", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_fix(*c.context, c.field, c.old_text, c.new_text), c.want) << c.new_text;
    }
}

TEST(ReviewIssuesOrder, SeverityThenSourceAndNoRepeatedEdit) {
    using S = ReviewSource;
    const auto must = ReviewSeverity::must;
    const auto nice = ReviewSeverity::nice;
    const auto ordered = order_issues({
        rule_issue("de", ListingField::title, must, S::names, IssueRewrite{"a"}, "names rewrite"),
        rule_issue("de", ListingField::title, nice, S::rules, IssueRewrite{"b"}, "nice rewrite"),
        rule_issue("de", ListingField::title, must, S::rules, IssueRewrite{"c"}, "rules rewrite"),
        rule_issue("de", ListingField::subtitle, must, S::risks, IssueReplace{"Best", ""}, "Best"),
        rule_issue("de", ListingField::subtitle, must, S::risks, IssueReplace{"best", "x"}, "best"),
        rule_issue("de", ListingField::subtitle, must, S::risks, IssueFlagOnly{}, "flag 1"),
        rule_issue("de", ListingField::subtitle, must, S::risks, IssueFlagOnly{}, "flag 2"),
        rule_issue("DE", ListingField::title, must, S::names, IssueRewrite{"d"}, "other locale"),
    });
    std::vector<std::string> problems;
    for (const auto& issue : ordered) problems.push_back(issue.problem);
    EXPECT_EQ(problems, (std::vector<std::string>{"rules rewrite", "Best", "flag 1", "flag 2",
                                                  "other locale"}));
}

TEST(ReviewRecheck, SecondTryPutBackOrStillFlagged) {
    ReviewOutcome outcome;
    outcome.fixes[{"de", ListingField::title}] = {"Alt", "Neu"};
    outcome.fixes[{"de", ListingField::subtitle}] = {"Sub", "Sub2"};
    outcome.fixes[{"de", ListingField::keywords}] = {"a", "b"};
    outcome.fixes[{"fr", ListingField::title}] = {"T", "T"};
    outcome.changes = {fix_change("de", ListingField::title, "Neu"),
                       fix_change("de", ListingField::subtitle, "Sub2"),
                       fix_change("de", ListingField::keywords, "b")};
    auto put_back = rule_issue("de", ListingField::subtitle, ReviewSeverity::must,
                               ReviewSource::names, IssueFlagOnly{}, "lost photo");
    put_back.dropped_topic = true;
    const auto settled =
        settle_recheck(std::move(outcome),
                       {rule_issue("de", ListingField::title, ReviewSeverity::must,
                                   ReviewSource::names, IssueFlagOnly{}, "odd"),
                        put_back,
                        rule_issue("de", ListingField::keywords, ReviewSeverity::must,
                                   ReviewSource::risks, IssueFlagOnly{}, "still"),
                        rule_issue("fr", ListingField::title, ReviewSeverity::must,
                                   ReviewSource::names, IssueFlagOnly{}, "was put back"),
                        rule_issue("de", ListingField::keywords, ReviewSeverity::nice,
                                   ReviewSource::names, IssueFlagOnly{}, "nice only")},
                       {{"de", "Neu 2", ReviewPart::names, ListingField::title}});

    EXPECT_EQ(settled.fixes.at({"de", ListingField::title}).after, "Neu 2");
    EXPECT_EQ(settled.changes[0].after, "Neu 2");
    EXPECT_EQ(settled.changes[0].reason, "r (second try: odd)");
    EXPECT_EQ(settled.fixes.at({"de", ListingField::subtitle}).after, "Sub");
    EXPECT_FALSE(settled.changes[1].applied);
    EXPECT_EQ(settled.changes[1].reason, "r (put back: lost photo)");
    ASSERT_EQ(settled.looks.size(), 2u);
    EXPECT_EQ(settled.looks[0].text, "Sub");
    EXPECT_EQ(settled.looks[0].problem, "lost photo (the fix lost a topic)");
    EXPECT_EQ(settled.looks[1].text, "b");
    EXPECT_EQ(settled.looks[1].problem, "still (still flagged after the fix)");
    EXPECT_TRUE(settled.changes[2].applied);

    const auto kept =
        drop_flagged_texts({{"de", "x", ReviewPart::names, ListingField::title},
                            {"de", "y", ReviewPart::names, ListingField::subtitle}},
                           {rule_issue("de", ListingField::title, ReviewSeverity::must,
                                       ReviewSource::rules, IssueFlagOnly{}),
                            rule_issue("de", ListingField::subtitle, ReviewSeverity::nice,
                                       ReviewSource::rules, IssueFlagOnly{})});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "y");
}

TEST(ReviewTopics, MainAndLocalesWithoutKeywordField) {
    rules::Listing main{"en-US",      "Lumo",        "Photo editor", "secret,words",
                        std::nullopt, "Edit photos", std::nullopt};
    rules::Listing de{"de-DE", "Lumo", std::nullopt, "x", std::nullopt, std::nullopt, std::nullopt};
    rules::Listing de_again{"DE-de",      "Lumo Neu",   std::nullopt, std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt};
    const auto topics = build_topic_texts(main, {de, de_again});
    EXPECT_EQ(topics.main, " lumo photo editor edit photo ");
    ASSERT_EQ(topics.by_locale.size(), 1u);
    EXPECT_EQ(topics.by_locale.at("de-de"), " lumo neu ");
}

TEST(ReviewPass, IssuesBecomeChangesAndLooks) {
    ReviewOutcome outcome;
    outcome.fixes[{"de", ListingField::subtitle}] = {"Best photo app ever", "Best photo app ever"};
    outcome.fixes[{"de", ListingField::title}] = {"Lumo", "Lumo"};
    const FixCheckContext context{{"Lumo"}, {}, Store::apple};
    apply_review_issues(
        outcome,
        {rule_issue("de", ListingField::subtitle, ReviewSeverity::must, ReviewSource::risks,
                    IssueReplace{"Best ", ""}, "claim"),
         rule_issue("de", ListingField::subtitle, ReviewSeverity::nice, ReviewSource::names,
                    IssueReplace{"ever", "now"}, "tense"),
         rule_issue("de", ListingField::subtitle, ReviewSeverity::nice, ReviewSource::names,
                    IssueReplace{"missing", "x"}, "gone"),
         rule_issue("de", ListingField::subtitle, ReviewSeverity::nice, ReviewSource::names,
                    IssueFlagOnly{}, "just a flag"),
         rule_issue("de", ListingField::title, ReviewSeverity::must, ReviewSource::names,
                    IssueRewrite{"A name far longer than thirty characters"}, "longer"),
         rule_issue("fr", ListingField::title, ReviewSeverity::must, ReviewSource::names,
                    IssueRewrite{"x"}, "no such fix")},
        context, 1700, ChangeIdForm::ai);
    EXPECT_EQ(outcome.fixes.at({"de", ListingField::subtitle}).after, "photo app now");
    EXPECT_EQ(outcome.fixes.at({"de", ListingField::title}).after, "Lumo");
    ASSERT_EQ(outcome.changes.size(), 3u);
    EXPECT_EQ(outcome.changes[0].id, "r1700-0");
    EXPECT_EQ(outcome.changes[1].before, "photo app ever");
    EXPECT_EQ(outcome.changes[2].id, "r1700-2");
    EXPECT_FALSE(outcome.changes[2].applied);
    std::vector<std::string> problems;
    for (const auto& look : outcome.looks) problems.push_back(look.problem);
    EXPECT_EQ(problems,
              (std::vector<std::string>{"gone (the quoted words were not found)", "just a flag",
                                        "longer (the fix is 40 characters (max 30))"}));

    ReviewOutcome rules_outcome;
    rules_outcome.fixes = outcome.fixes;
    rules_outcome.fixes[{"de", ListingField::title}].after = "Lumo Pro";
    rules_outcome.fixes[{"it", ListingField::title}] = {"a", "b"};
    apply_review_issues(rules_outcome,
                        {rule_issue("de", ListingField::title, ReviewSeverity::must,
                                    ReviewSource::rules, IssueRewrite{"Lumo Max"}, "rule")},
                        context, 1700, ChangeIdForm::rule);
    EXPECT_EQ(rules_outcome.changes[0].id, "r1700-rule-0");
    merge_rule_outcome(outcome, rules_outcome);
    EXPECT_EQ(outcome.fixes.at({"de", ListingField::title}), (FixPair{"Lumo", "Lumo Max"}));
    EXPECT_FALSE(outcome.fixes.contains({"it", ListingField::title}));
    EXPECT_EQ(outcome.changes.size(), 4u);
}

TEST(ReviewPass, SecondTriesOnePerFieldThatPass) {
    ReviewFixes fixes;
    fixes[{"de", ListingField::title}] = {"Lumo Foto", "Lumo"};
    fixes[{"de", ListingField::subtitle}] = {"Same", "Same"};
    const FixCheckContext context{{"Lumo"}, {}, Store::apple};
    const auto must_rewrite = [](ListingField field, std::string text, ReviewSource source) {
        return rule_issue("de", field, ReviewSeverity::must, source, IssueRewrite{std::move(text)});
    };
    const auto tries =
        second_try_texts({must_rewrite(ListingField::title, "Lumo Foto", ReviewSource::names),
                          must_rewrite(ListingField::title, "Foto Studio", ReviewSource::names),
                          must_rewrite(ListingField::title, "Lumo Bild", ReviewSource::risks),
                          must_rewrite(ListingField::title, " Lumo Studio ", ReviewSource::names),
                          must_rewrite(ListingField::title, "Lumo Kamera", ReviewSource::names),
                          must_rewrite(ListingField::subtitle, "Other", ReviewSource::names)},
                         fixes, context);
    ASSERT_EQ(tries.size(), 1u);
    EXPECT_EQ(tries[0].text, "Lumo Studio");
}

TEST(ReviewRules, AmpersandsInRightToLeftNamesAndForeignLinks) {
    struct Case {
        std::string locale;
        ListingField field;
        std::string text;
        std::optional<std::string> rewrite;
    };
    const std::vector<Case> cases = {
        {"he-IL", ListingField::subtitle, "Foto & Video", "Foto \u05D5Video"},
        {"he", ListingField::subtitle, "Foto&Video", "Foto \u05D5Video"},
        {"iw-IL", ListingField::title, "A & B", "A \u05D5B"},
        {"fa", ListingField::subtitle, "Foto & Video", "Foto \u0648 Video"},
        {"ur-PK", ListingField::subtitle, "Foto & Video", "Foto \u0627\u0648\u0631 Video"},
        {"heb", ListingField::subtitle, "Foto & Video", std::nullopt},
        {"de-DE", ListingField::title, "Foto & Video", std::nullopt},
        {"he", ListingField::keywords, "a&b", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto issues = rule_issues({{c.locale, c.text, ReviewPart::names, c.field}}, {});
        if (!c.rewrite) {
            EXPECT_TRUE(issues.empty()) << c.locale;
            continue;
        }
        ASSERT_EQ(issues.size(), 1u) << c.locale;
        EXPECT_EQ(std::get<IssueRewrite>(issues[0].edit).text, *c.rewrite);
        EXPECT_EQ(issues[0].source, ReviewSource::rules);
        EXPECT_EQ(issues[0].severity, ReviewSeverity::must);
    }

    const std::vector<std::string> allowed = {"https://lumo.app/help", "https://lumo.app/privacy"};
    const auto links = rule_issues(
        {{"de",
          "See https://LUMO.app/help. Or https://www.lumo.app/de?x=1 or https://WWW.lumo.app/a "
          "or http://other.example/x",
          ReviewPart::copy, ListingField::description}},
        allowed);
    std::vector<std::pair<std::string, std::string>> replaced;
    for (const auto& issue : links) {
        const auto& edit = std::get<IssueReplace>(issue.edit);
        replaced.emplace_back(edit.quoted, edit.with);
    }
    EXPECT_EQ(replaced, (std::vector<std::pair<std::string, std::string>>{
                            {"https://www.lumo.app/de?x=1", "https://lumo.app/help"},
                            {"https://WWW.lumo.app/a", ""},
                            {"http://other.example/x", ""}}));
    EXPECT_EQ(links[0].problem,
              "the link https://www.lumo.app/de?x=1 is not one the main listing uses");
    EXPECT_EQ(apply_issue_edit(ListingField::description, "Go to http://other.example/x now.",
                               links[2].edit),
              "Go to now.");
}

std::vector<MaterialBlock> review_blocks() {
    return {{"de-DE", {{ListingField::title, "Lumo"}}}};
}

TEST(ReviewFindingsDecode, FindingsAndMaterialProblems) {
    const auto decoded = decode_review_answer(nlohmann::json::parse(R"({"findings": [
            {"locale": "de-DE", "field": "title", "severity": "must", "kind": "stray_english",
             "problem": "English", "extra": 1},
            ["de-de", "title", "nice", "phrasing", "case"],
            {"locale": "de-DE", "field": "subtitle", "severity": "nice", "kind": "other",
             "problem": "p", "quote": "q", "fix": "f"}], "note": "ignored"})"),
                                              ai::AiProviderId::claude_code, review_blocks());
    ASSERT_TRUE(decoded) << decoded.error().detail;
    ASSERT_EQ(decoded->findings.size(), 3u);
    EXPECT_EQ(decoded->findings[0].kind, FindingKind::stray_english);
    EXPECT_EQ(decoded->findings[0].quote, "");
    EXPECT_EQ(decoded->findings[1].severity, ReviewSeverity::nice);
    EXPECT_EQ(decoded->findings[2].fix, "f");
    EXPECT_EQ(decoded->problems,
              (std::vector<std::string>{"finding for de-de title was not in the material",
                                        "finding for de-DE subtitle was not in the material"}));

    const auto empty = decode_review_answer(nlohmann::json::parse(R"({"findings": []})"),
                                            std::nullopt, review_blocks());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->findings.empty());
    EXPECT_TRUE(empty->problems.empty());
}

TEST(ReviewFindingsDecode, UnusableAnswers) {
    const std::vector<std::string> answers = {
        R"({"findings": [{"locale": "de-DE", "field": "title", "severity": "must",
            "kind": "STRAY_ENGLISH", "problem": "p"}]})",
        R"({"findings": [{"locale": "de-DE", "field": "title", "severity": "must",
            "kind": "made_up", "problem": "p"}]})",
        R"({"findings": [{"locale": "de-DE", "locale": "fr-FR", "field": "title",
            "severity": "must", "kind": "other", "problem": "p"}]})",
        R"({"findings": [{"locale": "de-DE", "field": "title", "kind": "other", "problem": "p"}]})",
        R"({"items": []})",
        R"("findings")",
    };
    for (const auto& text : answers) {
        const auto value = wire::parse_value(text);
        ASSERT_TRUE(value) << text;
        const auto decoded =
            decode_review_answer(*value, ai::AiProviderId::claude_code, review_blocks());
        ASSERT_FALSE(decoded) << text;
        EXPECT_EQ(decoded.error().kind, ai::AiErrorKind::invalid_output);
        EXPECT_EQ(decoded.error().provider, ai::AiProviderId::claude_code);
        EXPECT_EQ(decoded.error().detail.rfind("decode: ", 0), 0u) << decoded.error().detail;
    }
}

TEST(ReviewGuard, LostWordsAndTheirSearches) {
    EXPECT_EQ(lost_search_words("Photo Editor", "Editor", {"photo editor"}),
              std::vector<std::string>{"photo"});
    EXPECT_TRUE(lost_search_words("写真編集アプリ", "最高の写真編集", {"写真編集"}).empty());
    EXPECT_EQ(lost_search_words("写真編集アプリ", "動画アプリ", {"写真編集"}),
              std::vector<std::string>{"写真編集"});
    EXPECT_EQ(searches_sharing_words({"photo editor", "photo", "video"}, {"photo"}),
              (std::vector<std::string>{"\"photo editor\"", "\"photo\""}));
    EXPECT_EQ(describe_searches({}, "a", "b"), std::nullopt);
    EXPECT_EQ(describe_searches({"\"x\"", "\"y\""}, "search", "searches"),
              "the searches \"x\", \"y\"");
}

TEST(ReviewGuard, RefusesTitleAndSubtitleFixesDroppingGuardedWords) {
    const LocaleSearchMap searches = {{"de-de", {{"photo editor"}, {}}}};
    struct Case {
        std::string name;
        ReviewFixes fixes;
        std::optional<std::string> refusal;
    };
    ReviewFixes dropped;
    dropped[{"de-DE", ListingField::subtitle}] = {"Photo Editor", "Editor Pro"};
    ReviewFixes moved = dropped;
    moved[{"de-DE", ListingField::keywords}] = {"pro", "pro,photo"};
    ReviewFixes keyword_only;
    keyword_only[{"de-DE", ListingField::keywords}] = {"photo,editor", "editor"};
    ReviewFixes other_locale;
    other_locale[{"fr-FR", ListingField::subtitle}] = {"Photo Editor", "Editor"};
    const std::vector<Case> cases = {
        {"dropped", dropped,
         "refused: the fix would drop \"photo\" of the search the app ranks for \"photo editor\" "
         "in this market"},
        {"moved into the keyword field", moved, std::nullopt},
        {"keyword field", keyword_only, std::nullopt},
        {"no searches", other_locale, std::nullopt},
    };
    OptimizerDoc doc;
    for (const auto& c : cases) {
        ReviewOutcome outcome;
        outcome.fixes = c.fixes;
        for (const auto& [key, pair] : c.fixes) {
            outcome.changes.push_back(fix_change(key.first, key.second, pair.after));
        }
        const auto guarded =
            guard_winning_searches(outcome, searches, sibling_texts(doc, outcome.fixes));
        if (!c.refusal) {
            EXPECT_TRUE(guarded.looks.empty()) << c.name;
            EXPECT_EQ(guarded.fixes, c.fixes) << c.name;
            continue;
        }
        ASSERT_EQ(guarded.looks.size(), 1u) << c.name;
        EXPECT_EQ(guarded.looks[0].problem, *c.refusal);
        EXPECT_EQ(guarded.looks[0].text, "Editor Pro");
        EXPECT_EQ(guarded.looks[0].severity, ReviewSeverity::must);
        EXPECT_FALSE(guarded.fixes.contains({"de-DE", ListingField::subtitle}));
        EXPECT_FALSE(guarded.changes[0].applied);
    }

    ReviewFixes both;
    both[{"de-DE", ListingField::title}] = {"Photo Lab", "Lab"};
    const LocaleSearchMap shared = {{"de-de", {{"photo editor", "photo lab"}, {"photo"}}}};
    const auto refusals = winning_search_refusals(both, shared, {});
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].message,
              "refused: the fix would drop \"photo\" of the measured winning search \"photo\" and "
              "the searches the app ranks for \"photo editor\", \"photo lab\" in this market");
}

}  // namespace
}  // namespace vorlaquin::engine
