#include <gtest/gtest.h>

#include "vorlaquin/ai/error.hpp"

namespace vorlaquin::ai {
namespace {

using K = AiErrorKind;
using P = AiProviderId;

AiError error(K kind, std::optional<P> provider, std::string detail = "",
              bool default_model = false) {
    return AiError{std::move(detail), default_model, kind, provider};
}

TEST(AiErrorMessage, OneSentencePerKind) {
    struct Case {
        AiError error;
        const char* message;
    };
    const Case cases[] = {
        {error(K::not_installed, P::claude_code), "Claude Code isn't installed on this computer."},
        {error(K::not_installed, P::ollama), "Ollama isn't installed or isn't running."},
        {error(K::not_installed, P::anthropic_api), "No Anthropic API key is configured."},
        {error(K::not_installed, P::openrouter), "No OpenRouter API key is configured."},
        {error(K::not_signed_in, P::gemini), "Gemini CLI isn't signed in."},
        {error(K::out_of_usage, P::codex), "Codex has reached its usage or rate limit for now."},
        {error(K::timeout, std::nullopt), "The AI provider took too long to answer."},
        {error(K::invalid_output, P::grok, " ; ;  "),
         "Grok Build returned an answer we couldn't use, even after asking it to fix it."},
        {error(K::invalid_output, P::cursor, "a; b ;; c;d ; e"),
         "Cursor returned an incomplete answer, even after asking it to fix it. Missing or "
         "invalid: a; b; c (+2 more)."},
        {error(K::empty_answer, P::opencode),
         "OpenCode sent back an empty answer, even after a retry."},
        {error(K::model_unavailable, P::codex, "", true),
         "The Codex default model isn't available in your Codex account or plan. Pick a model in "
         "Settings, or update Codex."},
        {error(K::model_unavailable, P::codex),
         "The selected model isn't available in your Codex account or plan."},
        {error(K::cli_outdated, P::antigravity),
         "This copy of Antigravity CLI is too old for the selected model."},
        {error(K::provider_error, P::openrouter), "OpenRouter reported an error."},
        {error(K::cancelled, P::claude_code), "The request was cancelled."},
    };
    for (const Case& c : cases) EXPECT_EQ(ai_error_message(c.error), c.message) << c.message;
}

TEST(AiErrorMessage, ProblemListIsCutByCharactersAt201) {
    const std::string prefix =
        "The AI provider returned an incomplete answer, even after asking it to fix it. Missing or "
        "invalid: ";
    const std::string exactly_200(200, 'x');
    EXPECT_EQ(ai_error_message(error(K::invalid_output, std::nullopt, exactly_200)),
              prefix + exactly_200 + ".");
    const std::string list_201 = exactly_200 + "y";
    EXPECT_EQ(ai_error_message(error(K::invalid_output, std::nullopt, list_201)),
              prefix + exactly_200 + "\u2026.");
    std::string two_byte;
    for (int i = 0; i < 150; ++i) two_byte += "\u00e9";  // 150 characters, 300 bytes
    EXPECT_EQ(ai_error_message(error(K::invalid_output, std::nullopt, two_byte)),
              prefix + two_byte + ".");
}

TEST(AiErrorHint, NextStepPerKindAndProvider) {
    EXPECT_EQ(ai_error_hint(K::not_installed, P::ollama), "Install or start Ollama");
    EXPECT_EQ(ai_error_hint(K::not_installed, P::anthropic_api), "Add an API key in Settings");
    EXPECT_EQ(ai_error_hint(K::not_installed, P::openrouter), "Add an API key in Settings");
    EXPECT_EQ(ai_error_hint(K::not_installed, P::cursor), "Install Cursor");
    EXPECT_EQ(ai_error_hint(K::not_signed_in, std::nullopt), "Sign in to The AI provider");
    EXPECT_EQ(ai_error_hint(K::out_of_usage, P::codex),
              "Try again later or switch to another AI provider");
    EXPECT_EQ(ai_error_hint(K::timeout, P::codex), "Try again");
    for (K k : {K::invalid_output, K::empty_answer, K::provider_error}) {
        EXPECT_EQ(ai_error_hint(k, P::codex), "Try again, or pick a different model or provider");
    }
    EXPECT_EQ(ai_error_hint(K::model_unavailable, P::codex), "Pick another model in Settings");
    EXPECT_EQ(ai_error_hint(K::cli_outdated, P::grok),
              "Update Grok Build, or pick a newer installed copy");
    EXPECT_EQ(ai_error_hint(K::cancelled, P::grok), std::nullopt);
}

TEST(AiFailure, ClassGroupsTheAnswerKinds) {
    const AiFailure empty = ai_failure(error(K::empty_answer, P::codex, "nothing"));
    EXPECT_EQ(empty.failure_class, AiFailureClass::bad_answer);
    EXPECT_EQ(empty.kind, K::empty_answer);
    EXPECT_EQ(empty.message, "Codex sent back an empty answer, even after a retry.");
    EXPECT_EQ(empty.detail, "nothing");
    EXPECT_EQ(ai_failure(error(K::provider_error, P::codex)).failure_class,
              AiFailureClass::bad_answer);
    const AiFailure cancelled = ai_failure(error(K::cancelled, P::codex));
    EXPECT_EQ(cancelled.failure_class, AiFailureClass::cancelled);
    EXPECT_EQ(cancelled.hint, std::nullopt);
    EXPECT_EQ(ai_failure(error(K::cli_outdated, P::codex)).failure_class,
              AiFailureClass::cli_outdated);
}

TEST(AiErrorKind, StoredNamesInOrder) {
    const char* names[] = {"not_installed",  "not_signed_in", "out_of_usage",      "timeout",
                           "invalid_output", "empty_answer",  "model_unavailable", "cli_outdated",
                           "provider_error", "cancelled"};
    for (std::size_t i = 0; i < kAiErrorKindCount; ++i) {
        EXPECT_EQ(ai_error_kind_name(static_cast<K>(i)), names[i]);
    }
}

TEST(ProviderIds, MapBetweenTheTwoNumberings) {
    for (std::size_t i = 0; i < kAiProviderCount; ++i) {
        const auto id = static_cast<P>(i);
        EXPECT_EQ(provider_id_of(provider_kind_of(id)), id);
        EXPECT_EQ(provider_id_from_name(provider_id_name(id)), id);
    }
    EXPECT_EQ(provider_kind_of(P::anthropic_api), ProviderKind::anthropic_api);
    EXPECT_EQ(static_cast<int>(provider_kind_of(P::gemini)), 5);
    EXPECT_EQ(provider_id_of(static_cast<ProviderKind>(10)), std::nullopt);
    EXPECT_EQ(provider_id_from_name("Claude_Code"), std::nullopt);
}

}  // namespace
}  // namespace vorlaquin::ai
