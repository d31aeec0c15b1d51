#include <gtest/gtest.h>

#include <sstream>

#include "vorlaquin/engine/wire/codec.hpp"
#include "vorlaquin/engine/wire/record.hpp"
#include "vorlaquin/engine/wire/secret.hpp"
#include "vorlaquin/engine/wire/value.hpp"

namespace vorlaquin::engine::wire {
namespace {

Value parse(std::string_view text) {
    auto v = parse_value(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : Value();
}

template <class T>
std::string error_of(std::string_view text, Disclosure d = Disclosure::quote_values) {
    auto got = decode<T>(parse(text), d);
    if (got) return "<decoded>";
    return got.error().message;
}

TEST(WireValue, KeepsDocumentOrderAndRepeatedMembers) {
    Value v = parse(R"({"b":1,"a":[true,null,-3,2.5,"x"],"b":{"c":"\n"}})");
    ASSERT_EQ(v.members().size(), 3u);
    EXPECT_EQ(v.members()[0].key, "b");
    EXPECT_EQ(v.members()[1].key, "a");
    EXPECT_EQ(v.members()[2].key, "b");
    EXPECT_EQ(to_text(v), R"({"b":1,"a":[true,null,-3,2.5,"x"],"b":{"c":"\n"}})");
}

TEST(WireValue, RefusesBrokenTextAndDeepNesting) {
    EXPECT_FALSE(parse_value("{\"a\":").has_value());
    EXPECT_FALSE(parse_value(std::string(1000, '[') + std::string(1000, ']')).has_value());
    EXPECT_TRUE(parse_value(std::string(100, '[') + std::string(100, ']')).has_value());
}

TEST(WireCodec, ScalarErrorTexts) {
    struct Case {
        std::string_view text;
        std::string expected;
        std::string (*run)(std::string_view, Disclosure);
    };
    const Case cases[] = {
        {"3.0", "invalid type: floating point `3.0`, expected u32", &error_of<std::uint32_t>},
        {"4294967296", "invalid value: integer `4294967296`, expected u32",
         &error_of<std::uint32_t>},
        {"-1", "invalid value: integer `-1`, expected u32", &error_of<std::uint32_t>},
        {"180.0", "invalid type: floating point `180.0`, expected u16", &error_of<std::uint16_t>},
        {"1e2", "invalid type: floating point `100.0`, expected u16", &error_of<std::uint16_t>},
        {"256", "invalid value: integer `256`, expected u8", &error_of<std::uint8_t>},
        {"40000", "invalid value: integer `40000`, expected i16", &error_of<std::int16_t>},
        {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected i64",
         &error_of<std::int64_t>},
        {"\"5\"", "invalid type: string \"5\", expected u64", &error_of<std::uint64_t>},
        {"null", "invalid type: null, expected a string", &error_of<std::string>},
        {"5", "invalid type: integer `5`, expected a string", &error_of<std::string>},
        {"1", "invalid type: integer `1`, expected a boolean", &error_of<bool>},
        {"\"de\"", "invalid type: string \"de\", expected a sequence",
         &error_of<std::vector<std::string>>},
        {"[1]", "invalid type: integer `1`, expected a string",
         &error_of<std::vector<std::string>>},
        {"[]", "invalid type: sequence, expected a map", &error_of<std::map<std::string, bool>>},
        {"{}", "invalid type: map, expected f64", &error_of<double>},
        {"\"a\\\"b\\\\c\\n\\t\\u0001\"",
         "invalid type: string \"a\\\"b\\\\c\\n\\t\\u{1}\", expected a boolean", &error_of<bool>},
        {"0.0000001", "invalid type: floating point `0.0000001`, expected a string",
         &error_of<std::string>},
        // Whole and very large or small numbers: the shortest digits that read back, with an
        // exponent only outside 1e-7 to 1e21.
        {"18446744073709551616",
         "invalid type: floating point `18446744073709552000.0`, expected u64",
         &error_of<std::uint64_t>},
        {"1e20", "invalid type: floating point `100000000000000000000.0`, expected u64",
         &error_of<std::uint64_t>},
        {"1e21", "invalid type: floating point `1e+21`, expected u64", &error_of<std::uint64_t>},
        {"1e300", "invalid type: floating point `1e+300`, expected i64", &error_of<std::int64_t>},
        {"-2.5e-8", "invalid type: floating point `-2.5e-8`, expected a string",
         &error_of<std::string>},
        {"-0.0", "invalid type: floating point `-0.0`, expected u8", &error_of<std::uint8_t>},
        {"123.456", "invalid type: floating point `123.456`, expected u8", &error_of<std::uint8_t>},
        {"1.7976931348623157e308",
         "invalid type: floating point `1.7976931348623157e+308`, expected u8",
         &error_of<std::uint8_t>},
        {"false", "invalid type: boolean `false`, expected a string", &error_of<std::string>},
        // Credentials name only the kind of a wrong value.
        {"\"secret\"", "invalid type: string, expected a boolean",
         [](std::string_view t, Disclosure) { return error_of<bool>(t, Disclosure::kinds_only); }},
        {"12345", "invalid type: integer, expected a string",
         [](std::string_view t, Disclosure) { return error_of<SecretText>(t); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(c.text, Disclosure::quote_values), c.expected) << c.text;
    }
}

TEST(WireCodec, IntegerRangesAtTheirEdges) {
    EXPECT_EQ(*decode<std::uint16_t>(parse("65535")), 65535);
    EXPECT_FALSE(decode<std::uint16_t>(parse("65536")));
    EXPECT_EQ(*decode<std::int16_t>(parse("-32768")), -32768);
    EXPECT_FALSE(decode<std::int16_t>(parse("-32769")));
    EXPECT_EQ(*decode<std::uint64_t>(parse("18446744073709551615")), UINT64_MAX);
    EXPECT_EQ(*decode<double>(parse("5")), 5.0);
    EXPECT_EQ(*decode<double>(parse("-5")), -5.0);
}

TEST(WireCodec, OptionalsMapsAndRawValues) {
    EXPECT_EQ(*decode<std::optional<std::string>>(parse("null")), std::nullopt);
    EXPECT_EQ(*decode<std::optional<std::string>>(parse("\"x\"")), "x");
    auto map = *decode<std::map<std::string, std::string>>(parse(R"({"b":"1","a":"2","b":"3"})"));
    EXPECT_EQ(to_text(write(map)), R"({"a":"2","b":"3"})");
    Value raw = *decode<Value>(parse(R"({"z":1,"a":[1.5,{}]})"));
    EXPECT_EQ(to_text(write(raw)), R"({"z":1,"a":[1.5,{}]})");
    EXPECT_EQ(to_text(write(std::optional<int>{})), "null");
    EXPECT_EQ(to_text(write(std::numeric_limits<double>::infinity())), "null");
}

enum class Fruit { apple, pear, plum };
constexpr std::string_view kFruitNames[] = {"apple", "pear", "plum"};
constexpr std::span<const std::string_view> wire_names(Fruit) {
    return kFruitNames;
}
enum class Side { left, right };
constexpr std::string_view kSideNames[] = {"left", "right"};
constexpr std::span<const std::string_view> wire_names(Side) {
    return kSideNames;
}

TEST(WireCodec, EnumFieldValues) {
    EXPECT_EQ(*decode<Fruit>(parse("\"pear\"")), Fruit::pear);
    EXPECT_EQ(*decode<Fruit>(parse(R"({"plum":null})")), Fruit::plum);
    EXPECT_EQ(*decode<Fruit>(parse(R"({"plum":{}})")), Fruit::plum);
    EXPECT_EQ(error_of<Fruit>("\"Pear\""),
              "unknown variant `Pear`, expected one of `apple`, `pear`, `plum`");
    EXPECT_EQ(error_of<Side>("\"up\""), "unknown variant `up`, expected `left` or `right`");
    EXPECT_EQ(error_of<Fruit>("1"), "invalid type: integer `1`, expected string or map");
    EXPECT_EQ(error_of<Fruit>("{}"), "invalid value: map, expected map with a single key");
    EXPECT_EQ(error_of<Fruit>(R"({"pear":null,"plum":null})"),
              "invalid value: map, expected map with a single key");
    EXPECT_EQ(error_of<Fruit>(R"({"pear":1})"), "invalid type: integer `1`, expected unit");
    EXPECT_EQ(error_of<Fruit>("\"kiwi\"", Disclosure::kinds_only),
              "unknown variant, expected one of `apple`, `pear`, `plum`");
    EXPECT_EQ(to_text(write(Fruit::plum)), "\"plum\"");
}

// A command-like payload (last member wins, key order) and a nested-like record (document order,
// duplicates refused), to show both member rules on one shape.
struct Rename {
    std::string id;
    std::string name;
    std::optional<std::uint32_t> count;
    bool flag = false;
};
constexpr FieldSpec kRenameFields[] = {
    field<&Rename::id>("id", Presence::required),
    field<&Rename::name>("name", Presence::required),
    field<&Rename::count>("count", Presence::optional),
    field<&Rename::flag>("flag", Presence::defaulted, Emit::unless_empty),
};
constexpr RecordSpec kCommand{"Action::FolderRename", kRenameFields, MemberRule::last_wins, true};
constexpr RecordSpec kNested{"Rename", kRenameFields};

Decoded<Rename> read_as(const RecordSpec& spec, std::string_view text) {
    Value v = parse(text);
    Rename out;
    Status st = read_record(Reader(v), spec, out);
    if (!st) return unexpected(st.error());
    return out;
}

std::string record_error(const RecordSpec& spec, std::string_view text) {
    auto got = read_as(spec, text);
    return got ? "<decoded>" : got.error().message;
}

TEST(WireRecord, CommandMembersTakeTheLastOfRepeatedKeys) {
    auto got = read_as(kCommand, R"({"id":"5","name":"a","id":"6","ID":7,"note":[1]})");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, "6");
    // Key order decides which of two wrong members is reported.
    EXPECT_EQ(record_error(kCommand, R"({"name":1,"id":2})"),
              "invalid type: integer `2`, expected a string");
    // A wrong present member is reported before a missing one.
    EXPECT_EQ(record_error(kCommand, R"({"name":7})"),
              "invalid type: integer `7`, expected a string");
}

TEST(WireRecord, NestedMembersInDocumentOrderRefuseDuplicates) {
    EXPECT_EQ(record_error(kNested, R"({"id":"5","name":"a","id":"5"})"), "duplicate field `id`");
    EXPECT_EQ(record_error(kNested, R"({"name":1,"id":2})"),
              "invalid type: integer `1`, expected a string");
    // Unknown members may repeat and are never read.
    EXPECT_TRUE(read_as(kNested, R"({"id":"1","name":"n","x":{},"x":[]})"));
}

TEST(WireRecord, ErrorTextsOfBothForms) {
    struct Case {
        const RecordSpec* spec;
        std::string_view text;
        std::string expected;
    };
    const Case cases[] = {
        {&kCommand, R"({"name":"a"})", "missing field `id`"},
        {&kCommand, R"({"id":null,"name":"a"})", "invalid type: null, expected a string"},
        {&kCommand, R"(["5"])",
         "invalid length 1, expected struct variant Action::FolderRename with 4 elements"},
        {&kCommand, R"(["5","a"])",
         "invalid length 2, expected struct variant Action::FolderRename with 4 elements"},
        {&kCommand, R"(["5","a",null,true,1])",
         "invalid length 5, expected 4 elements in sequence"},
        {&kNested, R"([])", "invalid length 0, expected struct Rename with 4 elements"},
        {&kNested, R"("x")", "invalid type: string \"x\", expected struct Rename"},
        {&kNested, R"({"id":"1","name":"n","count":4294967296})",
         "invalid value: integer `4294967296`, expected u32"},
    };
    for (const Case& c : cases) EXPECT_EQ(record_error(*c.spec, c.text), c.expected) << c.text;

    auto got = read_as(kCommand, R"(["5","a",null])");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->count, std::nullopt);
    EXPECT_FALSE(got->flag);
}

TEST(WireRecord, WritesFieldsInTableOrder) {
    Rename r{"5", "a", std::nullopt, false};
    EXPECT_EQ(to_text(write_record(kNested, r)), R"({"id":"5","name":"a","count":null})");
    r.flag = true;
    r.count = 3;
    EXPECT_EQ(to_text(write_record(kNested, r)), R"({"id":"5","name":"a","count":3,"flag":true})");
}

constexpr std::string_view kUnitNames[] = {"jobs.clear", "folder.rename"};
constexpr TaggedSpec kEnvelope{"Action", "type", kUnitNames, false, MemberRule::last_wins};

std::string tagged_error(std::string_view text) {
    Value v = parse(text);
    auto payload = read_tag(Reader(v), kEnvelope);
    if (!payload) return payload.error().message;
    if (payload->variant == 0) {
        Status st = read_unit_variant(*payload);
        return st ? "<jobs.clear>" : st.error().message;
    }
    Rename out;
    Status st = read_variant(Reader(v), *payload, kCommand, &out);
    return st ? "<rename " + out.id + ">" : st.error().message;
}

TEST(WireRecord, TaggedEnvelopeForms) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"type":"jobs.clear","extra":1})", "<jobs.clear>"},
        {R"(["jobs.clear"])", "<jobs.clear>"},
        {R"(["jobs.clear",1])", "invalid length 1, expected 0 elements in sequence"},
        {R"({"id":"5"})", "missing field `type`"},
        {R"([])", "missing field `type`"},
        {R"({"type":5})", "invalid type: integer `5`, expected variant identifier"},
        {R"(null)", "invalid type: null, expected internally tagged enum Action"},
        {R"("jobs.clear")",
         "invalid type: string \"jobs.clear\", expected internally tagged enum Action"},
        {R"({"type":"Jobs.clear"})",
         "unknown variant `Jobs.clear`, expected `jobs.clear` or `folder.rename`"},
        {R"({"name":"n","type":"folder.rename","id":"5","id":"6"})", "<rename 6>"},
        {R"(["folder.rename","5","n",null])", "<rename 5>"},
        // An optional field without a default must still have its element.
        {R"(["folder.rename","5","n"])",
         "invalid length 2, expected struct variant Action::FolderRename with 4 elements"},
        {R"(["folder.rename","5"])",
         "invalid length 1, expected struct variant Action::FolderRename with 4 elements"},
    };
    for (const Case& c : cases) EXPECT_EQ(tagged_error(c.text), c.expected) << c.text;
}

TEST(WireSecret, NeverShowsItsText) {
    SecretText s("-----BEGIN PRIVATE KEY-----");
    std::ostringstream out;
    out << s;
    EXPECT_EQ(out.str(), "***");
    EXPECT_EQ(to_text(write(s)), "\"***\"");
    EXPECT_EQ(s.expose(), "-----BEGIN PRIVATE KEY-----");
    EXPECT_EQ(decode<SecretText>(parse("\"k\""))->expose(), "k");
}

}  // namespace
}  // namespace vorlaquin::engine::wire
