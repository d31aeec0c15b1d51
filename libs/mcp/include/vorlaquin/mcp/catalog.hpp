// The tool catalogue: the fixed list of tools offered to agents, each with its texts, input schema,
// hints and kind, built once per process on first use and read-only from then on.
//
// `tool_catalog()` may be called from any thread: the first caller builds the catalogue, callers
// arriving meanwhile wait, and afterwards every caller reads the same catalogue without locking.
// A schema that does not compile is a defect of the catalogue: building throws
// std::logic_error("schema of <name> does not compile: <error>") and the cell stays empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vorlaquin::mcp {

enum class ToolKind : std::uint8_t {
    action = 0,  // sent to the app as `dispatch` of its Action
    custom = 1,  // run by the tool dispatcher's own handler for the name
};

// One catalogue record. `queued`, `action` and `renames` matter only for Action tools.
struct ToolDef {
    ToolKind kind = ToolKind::custom;
    bool queued = false;
    std::string action;
    // (argument name, Action field name): the argument travels in the Action under the second name.
    std::vector<std::pair<std::string, std::string>> renames;
    nlohmann::json input_schema;
    std::string name;
    std::string title;
    std::string description;
    bool read_only = false;
    bool destructive = false;
    bool idempotent = false;
    bool open_world = false;
};

// The form a record takes in `tools/list`: annotations, description, inputSchema, name, title.
nlohmann::json tool_listing(const ToolDef& tool);

// The Action object of an Action tool's call: the arguments with the record's renames applied and
// `type` set to the Action. Arguments that are not an object count as an empty one.
nlohmann::json tool_action(const ToolDef& tool, const nlohmann::json& arguments);

class ToolCatalog {
  public:
    // Builds the records, the name index and one compiled validator per input schema.
    static ToolCatalog build();

    ToolCatalog(ToolCatalog&&) noexcept;
    ToolCatalog& operator=(ToolCatalog&&) noexcept;
    ~ToolCatalog();

    const std::vector<ToolDef>& tools() const { return tools_; }
    // Position of the tool with exactly this name (case-sensitive), or none.
    std::optional<std::size_t> find(std::string_view name) const;
    // The messages of every violation of the tool's input schema by `arguments`; empty when they
    // conform. `position` must be a position of tools().
    std::vector<std::string> check_arguments(std::size_t position,
                                             const nlohmann::json& arguments) const;
    // The `tools/list` result: {"tools": [listing form of each tool, in catalogue order]}.
    nlohmann::json listing() const;

  private:
    struct Validators;
    ToolCatalog();

    std::vector<ToolDef> tools_;
    std::unordered_map<std::string, std::size_t> index_;
    std::unique_ptr<Validators> validators_;
};

// The process's catalogue, built on the first call.
const ToolCatalog& tool_catalog();

}  // namespace vorlaquin::mcp
