#include "vorlaquin/storage/export_rows.hpp"

#include <nlohmann/json.hpp>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/time.hpp"

namespace vorlaquin::storage {
namespace {

template <class T>
std::string number_cell(const std::optional<T>& value) {
    return value ? std::to_string(static_cast<std::uint64_t>(*value)) : std::string();
}

std::string day_cell(const std::optional<Day>& day) {
    return day ? format_day(*day) : std::string();
}

using OrderedJson = nlohmann::ordered_json;

template <class T>
OrderedJson optional_json(const std::optional<T>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with an optional sign, decimal point and exponent, or inf, infinity and NaN in any
// letter case: what a spreadsheet reads as a number rather than a formula.
bool reads_as_number(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    for (std::string_view word : {"inf", "infinity", "nan"}) {
        if (iequals_ascii(text, word)) return true;
    }
    std::size_t at = 0;
    std::size_t digits = 0;
    while (at < text.size() && is_digit(text[at])) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && is_digit(text[at])) ++at, ++digits;
    }
    if (digits == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t exponent_start = at;
        while (at < text.size() && is_digit(text[at])) ++at;
        if (at == exponent_start) return false;
    }
    return at == text.size();
}

bool starts_formula(std::string_view text) {
    if (text.empty()) return false;
    switch (text.front()) {
        case '=':
        case '+':
        case '@':
        case '\t':
        case '\r':
            return true;
        case '-':
            return !reads_as_number(text);
        default:
            return false;
    }
}

}  // namespace

BoardExportRow board_export_row(const KeywordRow& keyword, const BoardTermRecord& term) {
    BoardExportRow row{.keyword = keyword.label,
                       .section = keyword.section,
                       .hidden = keyword.hidden,
                       .source = keyword.source,
                       .country = term.country,
                       .phrase = term.phrase};
    if (term.latest) {
        row.rank = term.latest->rank;
        row.volume = term.latest->volume;
        row.difficulty = term.latest->difficulty;
        row.checked_day = term.latest->day;
    }
    if (term.previous) row.previous_rank = term.previous->rank;
    const PopularityReading* chosen = nullptr;
    for (const auto& reading : term.popularity) {
        if (chosen == nullptr || reading.fetched_at >= chosen->fetched_at) chosen = &reading;
    }
    if (chosen != nullptr) {
        row.popularity = chosen->score;
        row.popularity_source = chosen->source;
    }
    return row;
}

std::vector<std::string> board_export_cells(const BoardExportRow& row) {
    return {row.keyword,
            std::string(enum_text(row.section)),
            row.hidden ? "true" : "false",
            std::string(enum_text(row.source)),
            row.country,
            row.phrase,
            number_cell(row.rank),
            number_cell(row.previous_rank),
            number_cell(row.volume),
            number_cell(row.difficulty),
            number_cell(row.popularity),
            row.popularity_source ? std::string(enum_text(*row.popularity_source)) : std::string(),
            day_cell(row.checked_day)};
}

StorageResult<HistoryExportRow> history_export_row(const Row& row) {
    HistoryExportRow out;
    VQ_TRY(row.read(0, out.keyword, out.country, out.phrase, out.day, out.rank, out.volume,
                    out.difficulty, out.checked_at));
    return out;
}

std::vector<std::string> history_export_cells(const HistoryExportRow& row) {
    return {row.keyword,
            row.country,
            row.phrase,
            format_day(row.day),
            number_cell(row.rank),
            number_cell(row.volume),
            number_cell(row.difficulty)};
}

std::string csv_cell(std::string_view text) {
    std::string cell = starts_formula(text) ? "'" + std::string(text) : std::string(text);
    if (cell.find_first_of(",\"\n\r") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void to_json(OrderedJson& out, const BoardExportRow& row) {
    out = OrderedJson{
        {"keyword", row.keyword},
        {"section", enum_text(row.section)},
        {"hidden", row.hidden},
        {"source", enum_text(row.source)},
        {"country", row.country},
        {"phrase", row.phrase},
        {"rank", optional_json(row.rank)},
        {"previousRank", optional_json(row.previous_rank)},
        {"volume", optional_json(row.volume)},
        {"difficulty", optional_json(row.difficulty)},
        {"popularity", optional_json(row.popularity)},
        {"popularitySource", row.popularity_source ? OrderedJson(enum_text(*row.popularity_source))
                                                   : OrderedJson(nullptr)},
        {"checkedDay",
         row.checked_day ? OrderedJson(format_day(*row.checked_day)) : OrderedJson(nullptr)},
    };
}

void to_json(OrderedJson& out, const HistoryExportRow& row) {
    out = OrderedJson{
        {"keyword", row.keyword},
        {"country", row.country},
        {"phrase", row.phrase},
        {"day", format_day(row.day)},
        {"rank", optional_json(row.rank)},
        {"volume", optional_json(row.volume)},
        {"difficulty", optional_json(row.difficulty)},
    };
}

}  // namespace vorlaquin::storage
