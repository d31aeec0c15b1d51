#include "command_args.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vorlaquin::desktop {
namespace {

using nlohmann::json;

TEST(RequiredStringArg, GivesStringsUnchangedAndRefusesEverythingElse) {
    const json empty = "";
    const json spaced = "  a ";
    EXPECT_EQ(*required_string_arg("name", &empty), "");
    EXPECT_EQ(*required_string_arg("name", &spaced), "  a ");

    struct Case {
        json value;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "\"name\" is required"},
        {json(5), "\"name\": invalid type: integer `5`, expected a string"},
        {json(true), "\"name\": invalid type: boolean `true`, expected a string"},
        {json::array(), "\"name\": invalid type: sequence, expected a string"},
        {json::object(), "\"name\": invalid type: map, expected a string"},
    };
    for (const Case& c : cases) {
        const auto result = required_string_arg("name", &c.value);
        ASSERT_FALSE(result) << c.value.dump();
        EXPECT_EQ(result.error().code, "invalid_input");
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_FALSE(result.error().action);
        EXPECT_FALSE(result.error().details);
    }
    EXPECT_EQ(required_string_arg("name", nullptr).error().message, "\"name\" is required");
}

TEST(BoundedStringArg, TrimsUnicodeSpaceAndCountsScalarValues) {
    const json padded = "  /a/b  ";
    EXPECT_EQ(*bounded_string_arg("path", &padded, 4096), "/a/b");
    const json nbsp_padded = "\u00a0\u3000x\u2029";
    EXPECT_EQ(*bounded_string_arg("path", &nbsp_padded, 1), "x");

    // Two characters outside the Basic Multilingual Plane take eight bytes but count as two.
    const json two_astral = "\U0001F600\U0001F601";
    EXPECT_EQ(*bounded_string_arg("path", &two_astral, 2), "\U0001F600\U0001F601");
    const auto over = bounded_string_arg("path", &two_astral, 1);
    EXPECT_EQ(over.error().message, "\"path\" is longer than 1 characters");

    for (const json& blank : {json(""), json("   "), json(nullptr)}) {
        EXPECT_EQ(bounded_string_arg("path", &blank, 10).error().message, "\"path\" is required")
            << blank.dump();
    }
    const json number = 1.5;
    EXPECT_EQ(bounded_string_arg("path", &number, 10).error().message,
              "\"path\": invalid type: floating point `1.5`, expected a string");
}

TEST(ApiErrorToJson, WritesOnlyTheKeysTheErrorHas) {
    EXPECT_EQ(api_error_to_json(engine::api_error("not_found", "no such project")).dump(),
              R"({"code":"not_found","message":"no such project"})");

    engine::ApiError full = engine::api_error("console_error", "add the package");
    full.action = engine::ErrorAction::add_package;
    full.details = engine::ErrorDetails{"7", "Team", "com.example"};
    EXPECT_EQ(api_error_to_json(full).dump(),
              R"({"code":"console_error","message":"add the package","action":"add_package",)"
              R"("details":{"accountId":"7","account":"Team","packageName":"com.example"}})");
}

}  // namespace
}  // namespace vorlaquin::desktop
