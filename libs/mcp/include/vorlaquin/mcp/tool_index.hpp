// The tools the server offers, as the method handling needs them: each tool's listing, how it
// runs (one app Action, or a custom handler), and its compiled input-schema validator.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorlaquin::mcp {

enum class ToolKind { action, custom };

struct ToolSpec {
    std::string name;
    std::string title;
    std::string description;
    nlohmann::json input_schema = nlohmann::json::object();
    bool read_only = false;
    bool destructive = false;
    bool idempotent = false;
    bool open_world = false;
    ToolKind kind = ToolKind::custom;
    // Action tools: the dotted Action name, the argument renames (argument, Action field) and
    // whether the Action queues background work.
    std::string action;
    std::vector<std::pair<std::string, std::string>> renames;
    bool queued = false;
};

// One failure of the input schema: the JSON pointer of the failing value (empty for the
// arguments object itself) and the validator's text.
struct SchemaError {
    std::string pointer;
    std::string message;
};

class ArgumentValidator;

class ToolIndex {
public:
    explicit ToolIndex(std::vector<ToolSpec> tools);
    ~ToolIndex();
    ToolIndex(ToolIndex&&) noexcept;

    const std::vector<ToolSpec>& tools() const { return tools_; }
    std::optional<std::size_t> find(std::string_view name) const;
    // None when the tool has no validator (its schema did not compile).
    std::optional<std::vector<SchemaError>> validate(std::size_t index, const nlohmann::json& arguments) const;

private:
    std::vector<ToolSpec> tools_;
    std::vector<std::unique_ptr<ArgumentValidator>> validators_;
};

// The tools of this build, built on first use and shared read-only afterwards.
const ToolIndex& server_tools();

}  // namespace vorlaquin::mcp
