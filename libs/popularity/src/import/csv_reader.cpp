#include "csv_reader.hpp"

#include "vorlaquin/base/text.hpp"

namespace vorlaquin::popularity::detail {

std::optional<std::vector<std::string>> CsvReader::next() {
    // Blank lines give no record.
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
    if (pos_ >= text_.size()) return std::nullopt;

    std::vector<std::string> record;
    std::string field;
    bool at_field_start = true;
    bool quoted = false;
    auto finish_field = [&] {
        record.emplace_back(trim_unicode(field));
        field.clear();
        at_field_start = true;
    };
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (quoted) {
            ++pos_;
            if (c != '"') {
                field.push_back(c);
            } else if (pos_ < text_.size() && text_[pos_] == '"') {
                field.push_back('"');
                ++pos_;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++pos_;
            if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
            break;
        }
        ++pos_;
        if (c == delimiter_) {
            finish_field();
        } else if (c == '"' && at_field_start) {
            quoted = true;
            at_field_start = false;
        } else {
            field.push_back(c);
            at_field_start = false;
        }
    }
    finish_field();
    return record;
}

}  // namespace vorlaquin::popularity::detail
