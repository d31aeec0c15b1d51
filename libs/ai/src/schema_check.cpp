// The JSON Schema validation of structured answers, kept in a unit of its own: valijson's headers
// are heavy and used nowhere else in the AI layer.
#define VALIJSON_USE_EXCEPTIONS 1

#include <exception>

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include "vorlaquin/ai/structured.hpp"

namespace vorlaquin::ai {

namespace {

// valijson names the place of an error as "<root>", then one "[name]" or "[index]" per step; the
// problem text uses the JSON Pointer of that place.
std::string json_pointer(const std::vector<std::string>& context) {
    std::string pointer;
    for (const std::string& step : context) {
        if (step == "<root>") continue;
        std::string_view token = step;
        if (token.size() >= 2 && token.front() == '[' && token.back() == ']') {
            token = token.substr(1, token.size() - 2);
        }
        pointer += '/';
        for (const char c : token) {
            if (c == '~') {
                pointer += "~0";
            } else if (c == '/') {
                pointer += "~1";
            } else {
                pointer += c;
            }
        }
    }
    return pointer;
}

}  // namespace

ProblemList validate_answer(const nlohmann::json& value, const nlohmann::json& schema) {
    valijson::Schema compiled;
    try {
        valijson::SchemaParser parser;
        const valijson::adapters::NlohmannJsonAdapter schema_adapter(schema);
        parser.populateSchema(schema_adapter, compiled);
    } catch (const std::exception& e) {
        return {std::string("internal schema error: ") + e.what()};
    }
    valijson::Validator validator;
    valijson::ValidationResults results;
    const valijson::adapters::NlohmannJsonAdapter value_adapter(value);
    try {
        if (validator.validate(compiled, value_adapter, &results)) return {};
    } catch (const std::exception& e) {
        return {std::string("internal schema error: ") + e.what()};
    }
    ProblemList problems;
    valijson::ValidationResults::Error error;
    while (problems.size() < kMaxSchemaProblems && results.popError(error)) {
        const std::string pointer = json_pointer(error.context);
        problems.push_back(pointer.empty() ? error.description
                                           : "at " + pointer + ": " + error.description);
    }
    return problems;
}

}  // namespace vorlaquin::ai
