#include "vorlaquin/netkit/json_read.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include "vorlaquin/base/json.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/netkit/simd_json.hpp"

namespace vorlaquin::netkit {

namespace {

struct DuplicateKey {
    std::string key;
};

// Invalid UTF-8 becomes U+FFFD, as a lossy text read of a body does.
std::string lossy_utf8(std::string_view text) {
    if (is_valid_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) append_utf8(out, decode_utf8(text, pos));
    return out;
}

// nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 5: <what>" as the
// description and its position.
JsonReadError from_parse_error(const std::string& what) {
    JsonReadError e;
    std::string_view rest = what;
    if (rest.starts_with("[json.exception.")) {
        auto close = rest.find("] ");
        if (close != std::string_view::npos) rest.remove_prefix(close + 2);
    }
    constexpr std::string_view kAt = "parse error at line ";
    if (rest.starts_with(kAt)) {
        std::string_view pos = rest.substr(kAt.size());
        std::size_t line = 0, column = 0;
        int read = 0;
        if (std::sscanf(std::string(pos).c_str(), "%zu, column %zu: %n", &line, &column, &read) >=
                2 &&
            read > 0) {
            e.line = line;
            e.column = column;
            rest = pos.substr(static_cast<std::size_t>(read));
        }
    }
    e.message = std::string(rest);
    return e;
}

// Where the parser is: one frame per open object or array. The path of the innermost object is
// kept as one shared stack; a frame's step into its parent is pushed when it opens.
struct Frame {
    bool array = false;
    bool has_step = false;                 // whether opening this frame pushed a step onto the path
    std::size_t index = 0;                 // arrays: the position of the next element
    std::string key;                       // objects: the member being read
    std::vector<std::string> keys;         // objects: the names met so far (few, so a flat list)
    std::unordered_set<std::string> many;  // used instead once an object grows large

    // False when the name was met before in this object.
    bool add_key(const std::string& name) {
        constexpr std::size_t kFlat = 16;
        if (!many.empty()) return many.insert(name).second;
        if (std::find(keys.begin(), keys.end(), name) != keys.end()) return false;
        keys.push_back(name);
        if (keys.size() > kFlat) {
            many.insert(keys.begin(), keys.end());
            keys.clear();
        }
        return true;
    }
};

// simdjson reads most answers several times faster: valid UTF-8 without a repeated member, a
// number it refuses (beyond 64 bits) or a -0. Everything else is nlohmann's to read, which gives
// the error texts and lists the repeated members.
std::optional<Json> quick_read(std::string_view text) {
    thread_local simdjson::dom::parser parser;
    if (may_hold_negative_zero(text)) return std::nullopt;
    simdjson::dom::element element;
    if (parser.parse(text.data(), text.size()).get(element)) return std::nullopt;
    bool repeated = false;
    Json value = simd_to_json(element, &repeated);
    if (repeated) return std::nullopt;
    return value;
}

}  // namespace

std::string JsonReadError::text() const {
    if (!line || !column) return message;
    return message + " at line " + std::to_string(*line) + " column " + std::to_string(*column);
}

Result<Json, JsonReadError> read_json_document(std::string_view text, JsonReadOptions options) {
    if (auto quick = quick_read(text)) return std::move(*quick);
    const std::string input = lossy_utf8(text);
    try {
        if (!options.reject_duplicate_keys) return Json::parse(input);
        std::vector<std::set<std::string>> open;
        auto check = [&open](int, Json::parse_event_t event, Json& parsed) {
            switch (event) {
                case Json::parse_event_t::object_start:
                    open.emplace_back();
                    break;
                case Json::parse_event_t::object_end:
                    if (!open.empty()) open.pop_back();
                    break;
                case Json::parse_event_t::key: {
                    const auto& key = parsed.get_ref<const std::string&>();
                    if (!open.empty() && !open.back().insert(key).second) throw DuplicateKey{key};
                    break;
                }
                default:
                    break;
            }
            return true;
        };
        return Json::parse(input, check);
    } catch (const DuplicateKey& d) {
        return unexpected(JsonReadError{"duplicate field `" + d.key + "`", {}, {}});
    } catch (const Json::parse_error& e) {
        return unexpected(from_parse_error(e.what()));
    } catch (const Json::exception& e) {
        return unexpected(JsonReadError{e.what(), {}, {}});
    }
}

Result<Json, JsonReadError> read_json_document(std::string_view text,
                                               std::vector<RepeatedMember>& repeated) {
    if (auto quick = quick_read(text)) return std::move(*quick);
    const std::string input = lossy_utf8(text);
    std::vector<Frame> open;
    std::vector<std::string> path;
    auto element_done = [&open]() {
        if (!open.empty() && open.back().array) ++open.back().index;
    };
    auto track = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start: {
                Frame frame;
                frame.array = event == Json::parse_event_t::array_start;
                if (!open.empty()) {
                    path.push_back(open.back().array ? std::to_string(open.back().index)
                                                     : open.back().key);
                    frame.has_step = true;
                }
                open.push_back(std::move(frame));
                break;
            }
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!open.empty()) {
                    if (open.back().has_step) path.pop_back();
                    open.pop_back();
                }
                element_done();
                break;
            case Json::parse_event_t::key: {
                auto& frame = open.back();
                frame.key = parsed.get_ref<const std::string&>();
                if (!frame.add_key(frame.key)) repeated.push_back(RepeatedMember{path, frame.key});
                break;
            }
            case Json::parse_event_t::value:
                element_done();
                break;
        }
        return true;
    };
    try {
        return Json::parse(input, track);
    } catch (const Json::parse_error& e) {
        return unexpected(from_parse_error(e.what()));
    } catch (const Json::exception& e) {
        return unexpected(JsonReadError{e.what(), {}, {}});
    }
}

}  // namespace vorlaquin::netkit
