// Reading outside JSON documents with the error texts the clients show: the reader's description
// followed by " at line {line} column {column}" when the position is known.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vorlaquin/base/result.hpp"

namespace vorlaquin::netkit {

struct JsonReadError {
    std::string message;
    std::optional<std::size_t> line;
    std::optional<std::size_t> column;

    // message, plus " at line L column C" when the position is known.
    std::string text() const;
};

struct JsonReadOptions {
    // Refuse an object that names a member twice ("duplicate field `name`") instead of keeping
    // the last value.
    bool reject_duplicate_keys = false;
};

// One JSON document; only white space may surround it.
Result<nlohmann::json, JsonReadError> read_json_document(std::string_view text,
                                                         JsonReadOptions options = {});

// A member name met twice in one object. `path` leads from the document root to that object:
// member names, and array positions in decimal.
struct RepeatedMember {
    std::vector<std::string> path;
    std::string key;
};

// Reads like read_json_document (the later of two equal member names wins) and lists every
// repeated member, so a reader can refuse them in its records while letting maps keep the later.
Result<nlohmann::json, JsonReadError> read_json_document(std::string_view text,
                                                         std::vector<RepeatedMember>& repeated);

}  // namespace vorlaquin::netkit
