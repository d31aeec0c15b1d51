#include "vorlaquin/ai/error.hpp"

#include <array>
#include <vector>

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::ai {

namespace {

constexpr std::array<std::string_view, kAiErrorKindCount> kKindNames{
    "not_installed", "not_signed_in",     "out_of_usage", "timeout",        "invalid_output",
    "empty_answer",  "model_unavailable", "cli_outdated", "provider_error", "cancelled"};

constexpr std::size_t kProblemsShown = 3;
constexpr std::size_t kProblemListChars = 200;

// The problems of an `invalid_output` detail: its ";"-separated pieces, trimmed, the first three
// joined with "; ", the count of the others appended, cut to 200 characters + "…". None when the
// detail holds no non-blank piece.
std::optional<std::string> summarize_problems(std::string_view detail) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= detail.size()) {
        std::size_t end = detail.find(';', start);
        if (end == std::string_view::npos) end = detail.size();
        const std::string_view piece = trim_unicode(detail.substr(start, end - start));
        if (!piece.empty()) pieces.push_back(piece);
        start = end + 1;
    }
    if (pieces.empty()) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < pieces.size() && i < kProblemsShown; ++i) {
        if (i > 0) out += "; ";
        out += pieces[i];
    }
    if (pieces.size() > kProblemsShown) {
        out += " (+" + std::to_string(pieces.size() - kProblemsShown) + " more)";
    }
    if (char_count(out) > kProblemListChars) {
        out = std::string(truncate_chars(out, kProblemListChars)) + "\u2026";
    }
    return out;
}

AiFailureClass failure_class_of(AiErrorKind kind) {
    switch (kind) {
        case AiErrorKind::not_installed:
            return AiFailureClass::not_installed;
        case AiErrorKind::not_signed_in:
            return AiFailureClass::not_signed_in;
        case AiErrorKind::out_of_usage:
            return AiFailureClass::out_of_usage;
        case AiErrorKind::timeout:
            return AiFailureClass::timeout;
        case AiErrorKind::model_unavailable:
            return AiFailureClass::model_unavailable;
        case AiErrorKind::cli_outdated:
            return AiFailureClass::cli_outdated;
        case AiErrorKind::cancelled:
            return AiFailureClass::cancelled;
        case AiErrorKind::invalid_output:
        case AiErrorKind::empty_answer:
        case AiErrorKind::provider_error:
            break;
    }
    return AiFailureClass::bad_answer;
}

}  // namespace

std::string_view ai_error_kind_name(AiErrorKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::string ai_error_message(const AiError& error) {
    const std::string name(provider_display_name(error.provider));
    switch (error.kind) {
        case AiErrorKind::not_installed:
            if (error.provider == AiProviderId::ollama) {
                return "Ollama isn't installed or isn't running.";
            }
            if (error.provider == AiProviderId::anthropic_api) {
                return "No Anthropic API key is configured.";
            }
            if (error.provider == AiProviderId::openrouter) {
                return "No OpenRouter API key is configured.";
            }
            return name + " isn't installed on this computer.";
        case AiErrorKind::not_signed_in:
            return name + " isn't signed in.";
        case AiErrorKind::out_of_usage:
            return name + " has reached its usage or rate limit for now.";
        case AiErrorKind::timeout:
            return name + " took too long to answer.";
        case AiErrorKind::invalid_output:
            if (auto problems = summarize_problems(error.detail)) {
                return name +
                       " returned an incomplete answer, even after asking it to fix it. Missing "
                       "or invalid: " +
                       *problems + ".";
            }
            return name + " returned an answer we couldn't use, even after asking it to fix it.";
        case AiErrorKind::empty_answer:
            return name + " sent back an empty answer, even after a retry.";
        case AiErrorKind::model_unavailable:
            if (error.default_model) {
                return "The " + name + " default model isn't available in your " + name +
                       " account or plan. Pick a model in Settings, or update " + name + ".";
            }
            return "The selected model isn't available in your " + name + " account or plan.";
        case AiErrorKind::cli_outdated:
            return "This copy of " + name + " is too old for the selected model.";
        case AiErrorKind::provider_error:
            return name + " reported an error.";
        case AiErrorKind::cancelled:
            return "The request was cancelled.";
    }
    return name + " reported an error.";
}

std::optional<std::string> ai_error_hint(AiErrorKind kind, std::optional<AiProviderId> provider) {
    const std::string name(provider_display_name(provider));
    switch (kind) {
        case AiErrorKind::not_installed:
            if (provider == AiProviderId::ollama) return "Install or start Ollama";
            if (provider == AiProviderId::anthropic_api || provider == AiProviderId::openrouter) {
                return "Add an API key in Settings";
            }
            return "Install " + name;
        case AiErrorKind::not_signed_in:
            return "Sign in to " + name;
        case AiErrorKind::out_of_usage:
            return "Try again later or switch to another AI provider";
        case AiErrorKind::timeout:
            return "Try again";
        case AiErrorKind::invalid_output:
        case AiErrorKind::empty_answer:
        case AiErrorKind::provider_error:
            return "Try again, or pick a different model or provider";
        case AiErrorKind::model_unavailable:
            return "Pick another model in Settings";
        case AiErrorKind::cli_outdated:
            return "Update " + name + ", or pick a newer installed copy";
        case AiErrorKind::cancelled:
            return std::nullopt;
    }
    return std::nullopt;
}

AiFailure ai_failure(const AiError& error) {
    AiFailure out;
    out.message = ai_error_message(error);
    out.failure_class = failure_class_of(error.kind);
    out.hint = ai_error_hint(error.kind, error.provider);
    out.detail = error.detail;
    out.kind = error.kind;
    out.provider = error.provider;
    return out;
}

}  // namespace vorlaquin::ai
