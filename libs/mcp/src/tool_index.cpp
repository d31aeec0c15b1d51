#include "vorlaquin/mcp/tool_index.hpp"

#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

namespace vorlaquin::mcp {

using nlohmann::json;

class ArgumentValidator {
public:
    explicit ArgumentValidator(const json& schema) {
        valijson::SchemaParser parser;
        valijson::adapters::NlohmannJsonAdapter adapter(schema);
        parser.populateSchema(adapter, schema_);
    }

    std::vector<SchemaError> validate(const json& value) const {
        valijson::Validator validator;
        valijson::ValidationResults results;
        valijson::adapters::NlohmannJsonAdapter adapter(value);
        std::vector<SchemaError> errors;
        if (validator.validate(schema_, adapter, &results)) return errors;
        valijson::ValidationResults::Error error;
        while (results.popError(error)) {
            errors.push_back({pointer_of(error.context), error.description});
        }
        return errors;
    }

private:
    // valijson names the path as "<root>", "[name]", "[0]"; agents read a JSON pointer.
    static std::string pointer_of(const std::vector<std::string>& context) {
        std::string pointer;
        for (const auto& part : context) {
            if (part == "<root>") continue;
            std::string_view token = part;
            if (token.size() >= 2 && token.front() == '[' && token.back() == ']') {
                token = token.substr(1, token.size() - 2);
            }
            pointer += '/';
            for (char c : token) {
                if (c == '~') pointer += "~0";
                else if (c == '/') pointer += "~1";
                else pointer += c;
            }
        }
        return pointer;
    }

    valijson::Schema schema_;
};

ToolIndex::ToolIndex(std::vector<ToolSpec> tools) : tools_(std::move(tools)) {
    for (const auto& tool : tools_) {
        try {
            validators_.push_back(std::make_unique<ArgumentValidator>(tool.input_schema));
        } catch (const std::exception&) {
            validators_.push_back(nullptr);
        }
    }
}

ToolIndex::~ToolIndex() = default;
ToolIndex::ToolIndex(ToolIndex&&) noexcept = default;

std::optional<std::size_t> ToolIndex::find(std::string_view name) const {
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        if (tools_[i].name == name) return i;
    }
    return std::nullopt;
}

std::optional<std::vector<SchemaError>> ToolIndex::validate(std::size_t index, const json& arguments) const {
    if (index >= validators_.size() || !validators_[index]) return std::nullopt;
    return validators_[index]->validate(arguments);
}

}  // namespace vorlaquin::mcp
