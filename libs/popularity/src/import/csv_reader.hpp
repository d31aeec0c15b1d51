// A small delimited-text reader for the popularity import: one delimiter, the double quote as
// quote character (a doubled quote inside quotes stands for one), records ending at "\r", "\n" or
// "\r\n", blank lines skipped, fields trimmed of Unicode white space, records of any length.
// Every text is readable: an unclosed quote runs to the end of the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlaquin::popularity::detail {

class CsvReader {
  public:
    CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

    // The next record, or nothing at the end of the text.
    std::optional<std::vector<std::string>> next();

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    char delimiter_;
};

}  // namespace vorlaquin::popularity::detail
