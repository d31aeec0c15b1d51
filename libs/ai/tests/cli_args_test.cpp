#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/ai/cli_args.hpp"

namespace vorlaquin::ai {
namespace {

using Args = std::vector<std::string>;

AiRequest request_with(std::vector<AiImage> images = {}) {
    AiRequest r =
        new_ai_request(default_call_options(), "copy", "Be brief.", "Write it.",
                       nlohmann::json{{"type", "object"}, {"additionalProperties", false}});
    r.images = std::move(images);
    return r;
}

TEST(ClaudeCode, CapabilitiesFromHelpText) {
    const ClaudeCodeCaps all = probe_claude_code_caps(
        "--json-schema --effort --tools <t> --no-session-persistence --safe-mode "
        "--strict-mcp-config --disable-slash-commands dontAsk --print --disallowed-tools "
        "--system-prompt[-file] --input-format");
    EXPECT_EQ(all, (ClaudeCodeCaps{true, true, true, true, true, true, true, true, true, true, true,
                                   true}));
    EXPECT_FALSE(probe_claude_code_caps("--tools-list\n--print").tools);
    EXPECT_EQ(probe_claude_code_caps(""), ClaudeCodeCaps{});
}

TEST(ClaudeCode, GoldenArgumentLists) {
    ClaudeCodeCaps full = probe_claude_code_caps(
        "--json-schema --effort --tools x --no-session-persistence --safe-mode "
        "--strict-mcp-config --disable-slash-commands dontAsk --print --disallowedTools "
        "--system-prompt-file --input-format");
    const std::string schema = R"({"additionalProperties":false,"type":"object"})";
    EXPECT_EQ(claude_code_args(full, true, request_with({{"image/png", "x"}}), "/tmp/run", "opus",
                               "high"),
              (Args{"-p",
                    "--output-format",
                    "stream-json",
                    "--verbose",
                    "--input-format",
                    "stream-json",
                    "--system-prompt-file",
                    "/tmp/run/system-prompt.md",
                    "--tools",
                    "",
                    "--disallowedTools",
                    "Bash,Edit,Write,MultiEdit,NotebookEdit,WebFetch,WebSearch,Task,Read,Glob,Grep",
                    "--no-session-persistence",
                    "--safe-mode",
                    "--disable-slash-commands",
                    "--strict-mcp-config",
                    "--mcp-config",
                    R"({"mcpServers":{}})",
                    "--permission-mode",
                    "dontAsk",
                    "--model",
                    "opus",
                    "--effort",
                    "high",
                    "--json-schema",
                    schema}));
    // An old program: plain JSON output, the tool list denied, no effort option.
    const ClaudeCodeCaps old = probe_claude_code_caps("--print --disallowed-tools");
    EXPECT_EQ(claude_code_args(old, false, request_with({{"image/png", "x"}}), "/tmp/run",
                               std::nullopt, "high"),
              (Args{"-p", "--output-format", "json", "--disallowedTools",
                    "Bash,Edit,Write,MultiEdit,NotebookEdit,WebFetch,WebSearch,Task,Read,Glob,"
                    "Grep"}));
    // Only --tools: no deny list.
    const ClaudeCodeCaps tools_only = probe_claude_code_caps("--print --tools x");
    EXPECT_EQ(claude_code_args(tools_only, false, request_with(), "/r", std::nullopt, std::nullopt),
              (Args{"-p", "--output-format", "json", "--tools", ""}));
}

TEST(ClaudeCode, StandardInput) {
    EXPECT_EQ(claude_code_stdin(true, true, request_with()), "Write it.");
    EXPECT_EQ(claude_code_stdin(false, true, request_with()),
              "<instructions>\nBe brief.\n</instructions>\n\nWrite it.");
    EXPECT_EQ(claude_code_stdin(true, false, request_with({{"image/png", "x"}})), "Write it.");
    EXPECT_EQ(
        claude_code_stdin(true, true, request_with({{"image/jpeg", "abc"}})),
        R"({"message":{"content":[{"source":{"data":"YWJj","media_type":"image/jpeg","type":"base64"},"type":"image"},{"text":"Write it.","type":"text"}],"role":"user"},"type":"user"})"
        "\n");
}

TEST(Grok, GoldenAnswerOnlyArguments) {
    const Args base{"--output-format",
                    "json",
                    "--max-turns",
                    "1",
                    "--no-subagents",
                    "--disable-web-search",
                    "--no-auto-update",
                    "--disallowed-tools",
                    "run_terminal_cmd,Agent",
                    "--cwd",
                    "/tmp/run folder",
                    "--deny",
                    "Bash(*)",
                    "--deny",
                    "Edit(*)",
                    "--deny",
                    "Write(*)",
                    "--deny",
                    "Read(*)",
                    "--deny",
                    "Grep(*)",
                    "--deny",
                    "WebFetch(*)",
                    "--deny",
                    "MCPTool(*)"};
    Args without = base;
    without.insert(without.end(), {"-p", "--prompt-file", "/tmp/run folder/prompt.md"});
    Args with = base;
    with.insert(with.end(),
                {"-m", "grok-4 fast", "-p", "--prompt-file", "/tmp/run folder/prompt.md"});
    EXPECT_EQ(grok_answer_only_args(std::nullopt, "/tmp/run folder", "/tmp/run folder/prompt.md"),
              without);
    EXPECT_EQ(without.size(), 28u);
    EXPECT_EQ(grok_answer_only_args("grok-4 fast", "/tmp/run folder", "/tmp/run folder/prompt.md"),
              with);
}

TEST(CliTexts, VersionInBanner) {
    EXPECT_EQ(version_in_text("claude 2.1.7 (build 42)"), "2.1.7");
    EXPECT_EQ(version_in_text("tool v1.0.0-beta.2+exp\n"), "1.0.0-beta.2+exp");
    EXPECT_EQ(version_in_text("version 1.2"), std::nullopt);
    EXPECT_EQ(version_in_text("1.2.3 then 4.5.6"), "1.2.3");
}

TEST(CliTexts, AntigravityHelpAndAnswer) {
    EXPECT_EQ(read_antigravity_help("--input-format stream-json --print-timeout"),
              (AntigravityHelp{true, true, PromptChannel::stream_json_stdin}));
    EXPECT_EQ(read_antigravity_help("Reads STDIN, or --prompt-file"),
              (AntigravityHelp{false, true, PromptChannel::stdin_text}));
    EXPECT_EQ(read_antigravity_help("--input-format text --prompt-file"),
              (AntigravityHelp{false, true, PromptChannel::prompt_file}));
    EXPECT_EQ(read_antigravity_help(""), (AntigravityHelp{false, false, std::nullopt}));
    EXPECT_EQ(read_antigravity_help("usage: agy"), (AntigravityHelp{false, true, std::nullopt}));

    using J = nlohmann::json;
    EXPECT_EQ(read_antigravity_answer(J{{"error", nullptr}, {"response", "hi"}}), "hi");
    EXPECT_EQ(read_antigravity_answer(J{{"error", "boom"}}).error(), "boom");
    EXPECT_EQ(read_antigravity_answer(J{{"error", {{"code", 1}}}}).error(), R"({"code":1})");
    EXPECT_EQ(read_antigravity_answer(J{{"status", "busy"}}).error(), "no response (status busy)");
    EXPECT_EQ(read_antigravity_answer(J::array()).error(), "no response (status unknown)");
}

}  // namespace
}  // namespace vorlaquin::ai
