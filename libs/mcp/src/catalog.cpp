// The catalogue frame. valijson's headers are heavy, so they stay in this unit.
#define VALIJSON_USE_EXCEPTIONS 1

#include "vorlaquin/mcp/catalog.hpp"

#include <exception>
#include <stdexcept>

#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "catalog_areas.hpp"

namespace vorlaquin::mcp {

using Json = nlohmann::json;

struct ToolCatalog::Validators {
    std::vector<std::unique_ptr<valijson::Schema>> schemas;
};

namespace {

// "<root>", "[name]", "[0]": the place of a violation as a JSON Pointer ("" for the whole value).
std::string catalog_error_pointer(const std::vector<std::string>& context) {
    std::string pointer;
    for (const std::string& step : context) {
        if (step == "<root>") continue;
        std::string_view token = step;
        if (token.size() >= 2 && token.front() == '[' && token.back() == ']') {
            token = token.substr(1, token.size() - 2);
        }
        pointer += '/';
        pointer += token;
    }
    return pointer;
}

}  // namespace

Json tool_listing(const ToolDef& tool) {
    return Json{{"annotations",
                 {{"destructiveHint", tool.destructive},
                  {"idempotentHint", tool.idempotent},
                  {"openWorldHint", tool.open_world},
                  {"readOnlyHint", tool.read_only},
                  {"title", tool.title}}},
                {"description", tool.description},
                {"inputSchema", tool.input_schema},
                {"name", tool.name},
                {"title", tool.title}};
}

Json tool_action(const ToolDef& tool, const Json& arguments) {
    Json action = Json::object();
    if (arguments.is_object()) {
        for (const auto& [key, value] : arguments.items()) {
            std::string name = key;
            for (const auto& [from, to] : tool.renames) {
                if (from == key) {
                    name = to;
                    break;
                }
            }
            action[name] = value;
        }
    }
    action["type"] = tool.action;
    return action;
}

ToolCatalog::ToolCatalog() : validators_(std::make_unique<Validators>()) {}
ToolCatalog::ToolCatalog(ToolCatalog&&) noexcept = default;
ToolCatalog& ToolCatalog::operator=(ToolCatalog&&) noexcept = default;
ToolCatalog::~ToolCatalog() = default;

ToolCatalog ToolCatalog::build() {
    ToolCatalog catalog;
    for (auto area :
         {catalog_areas::read_tools, catalog_areas::project_tools, catalog_areas::job_tools}) {
        for (ToolDef& tool : area()) catalog.tools_.push_back(std::move(tool));
    }
    catalog.index_.reserve(catalog.tools_.size());
    for (std::size_t i = 0; i < catalog.tools_.size(); ++i)
        catalog.index_[catalog.tools_[i].name] = i;
    catalog.validators_->schemas.reserve(catalog.tools_.size());
    for (const ToolDef& tool : catalog.tools_) {
        auto compiled = std::make_unique<valijson::Schema>();
        try {
            valijson::SchemaParser parser(valijson::SchemaParser::kDraft7);
            const valijson::adapters::NlohmannJsonAdapter adapter(tool.input_schema);
            parser.populateSchema(adapter, *compiled);
        } catch (const std::exception& e) {
            throw std::logic_error("schema of " + tool.name + " does not compile: " + e.what());
        }
        catalog.validators_->schemas.push_back(std::move(compiled));
    }
    return catalog;
}

std::optional<std::size_t> ToolCatalog::find(std::string_view name) const {
    const auto it = index_.find(std::string(name));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> ToolCatalog::check_arguments(std::size_t position,
                                                      const Json& arguments) const {
    valijson::Validator validator;
    valijson::ValidationResults results;
    const valijson::adapters::NlohmannJsonAdapter adapter(arguments);
    std::vector<std::string> messages;
    try {
        if (validator.validate(*validators_->schemas.at(position), adapter, &results))
            return messages;
    } catch (const std::exception& e) {
        messages.emplace_back(e.what());
        return messages;
    }
    valijson::ValidationResults::Error error;
    while (results.popError(error)) {
        const std::string pointer = catalog_error_pointer(error.context);
        messages.push_back(pointer.empty() ? error.description
                                           : pointer + ": " + error.description);
    }
    if (messages.empty())
        messages.emplace_back("the arguments do not match the tool's input schema");
    return messages;
}

Json ToolCatalog::listing() const {
    Json tools = Json::array();
    for (const ToolDef& tool : tools_) tools.push_back(tool_listing(tool));
    return Json{{"tools", std::move(tools)}};
}

const ToolCatalog& tool_catalog() {
    // A function-local static is initialised once; concurrent first callers wait for it, and a
    // build that throws leaves it empty for the next caller to try again.
    static const ToolCatalog catalog = ToolCatalog::build();
    return catalog;
}

}  // namespace vorlaquin::mcp
