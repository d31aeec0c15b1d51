// Parsing popularity files: decoding, finding the header, reading the rows and scoring them.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "csv_reader.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"
#include "vorlaquin/popularity/import.hpp"
#include "vorlaquin/popularity/phrases.hpp"

namespace vorlaquin::popularity {

namespace {

constexpr std::size_t kHeaderSearchLines = 10;
constexpr std::string_view kNoColumns =
    "could not find a keyword column and a popularity/volume column";

PopularityError import_error(std::string message) {
    return PopularityError::invalid_input(std::move(message));
}

Result<std::string, PopularityError> decode_utf16(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;  // a final odd byte is ignored
    auto unit_at = [&](std::size_t i) -> char16_t {
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (big_endian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (big_endian ? 1 : 0)]);
        return static_cast<char16_t>((hi << 8) | lo);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unit_at(i);
        char32_t code = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const char16_t low = i + 1 < units ? unit_at(i + 1) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                return unexpected(import_error("file is not valid UTF-16 text"));
            }
            code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return unexpected(import_error("file is not valid UTF-16 text"));
        }
        append_utf8(out, code);
    }
    return out;
}

// The cell as the alias lists spell it: marks dropped, "_" and "-" as spaces, white space
// collapsed, lower-cased.
std::string header_key(std::string_view cell) {
    while (cell.starts_with("\uFEFF")) cell.remove_prefix(3);
    std::string text(cell);
    std::replace(text.begin(), text.end(), '_', ' ');
    std::replace(text.begin(), text.end(), '-', ' ');
    return collapse_whitespace(text);
}

// The lowest index of a cell equal to the first alias that any cell equals.
std::optional<std::size_t> find_alias(const std::vector<std::string>& keys,
                                      std::initializer_list<std::string_view> aliases) {
    for (std::string_view alias : aliases) {
        auto it = std::find(keys.begin(), keys.end(), alias);
        if (it != keys.end()) return static_cast<std::size_t>(it - keys.begin());
    }
    return std::nullopt;
}

char choose_delimiter(std::string_view line) {
    const auto commas = std::count(line.begin(), line.end(), ',');
    const auto semicolons = std::count(line.begin(), line.end(), ';');
    const auto tabs = std::count(line.begin(), line.end(), '\t');
    const char chosen = semicolons > commas ? ';' : ',';
    return tabs > (chosen == ';' ? semicolons : commas) ? '\t' : chosen;
}

struct HeaderLine {
    std::size_t offset = 0;  // byte offset of the line in the text
    std::size_t number = 0;  // 1-based
    char delimiter = ',';
};

std::optional<HeaderLine> find_header_line(std::string_view text) {
    std::size_t offset = 0;
    for (std::size_t number = 1; number <= kHeaderSearchLines && offset < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', offset), text.size());
        std::string_view line = text.substr(offset, end - offset);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const char delimiter = choose_delimiter(line);
        detail::CsvReader reader(text.substr(offset), delimiter);
        if (auto record = reader.next(); record && map_import_columns(*record)) {
            return HeaderLine{offset, number, delimiter};
        }
        offset = end + 1;
    }
    return std::nullopt;
}

bool all_ascii_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1.234" and "12.345.678": dots that only group thousands.
bool is_thousands_grouping(std::string_view t) {
    const std::size_t first = t.find('.');
    if (first == std::string_view::npos) return false;
    const std::string_view lead = t.substr(0, first);
    if (lead.empty() || lead.size() > 3 || !all_ascii_digits(lead)) return false;
    std::string_view rest = t.substr(first + 1);
    while (true) {
        const std::size_t dot = rest.find('.');
        const std::string_view group = rest.substr(0, dot);
        if (group.size() != 3 || !all_ascii_digits(group)) return false;
        if (dot == std::string_view::npos) return true;
        rest.remove_prefix(dot + 1);
    }
}

const std::string& cell_at(const std::vector<std::string>& record, std::size_t index) {
    static const std::string empty;
    return index < record.size() ? record[index] : empty;
}

}  // namespace

Result<std::string, PopularityError> decode_text_file(std::string_view bytes) {
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (!is_valid_utf8(bytes)) return unexpected(import_error("file is not valid UTF-8 text"));
        return std::string(bytes);
    }
    if (!is_valid_utf8(bytes)) return unexpected(import_error("file is not UTF-8 or UTF-16 text"));
    return std::string(bytes);
}

std::optional<ImportColumns> map_import_columns(const std::vector<std::string>& cells) {
    if (cells.empty()) return std::nullopt;
    std::vector<std::string> keys;
    keys.reserve(cells.size());
    for (const auto& cell : cells) keys.push_back(header_key(cell));

    const auto keyword = find_alias(keys, {"keyword", "keywords", "term", "search term",
                                           "search terms", "query", "phrase", "keyword phrase"});
    const auto country =
        find_alias(keys, {"country", "country code", "countrycode", "storefront", "store front",
                          "market", "region", "country or region", "country/region"});
    ScoreColumnKind kind = ScoreColumnKind::popularity;
    auto score = find_alias(keys, {"popularity", "search popularity", "popularity score",
                                   "search score", "score", "search popularity 1to100"});
    if (!score) {
        kind = ScoreColumnKind::volume;
        score = find_alias(keys, {"volume", "search volume", "searches", "monthly searches",
                                  "avg monthly searches", "avg. monthly searches",
                                  "average monthly searches", "traffic", "estimated searches"});
    }
    if (!keyword || !score) return std::nullopt;
    std::string_view label = cells[*score];
    while (label.starts_with("\uFEFF")) label.remove_prefix(3);
    return ImportColumns{country, std::string(trim_unicode(label)), *keyword, *score, kind};
}

std::optional<std::string> normalise_country_code(std::string_view text) {
    std::string code = ascii_lower(trim_unicode(text));
    const bool letters = code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
                             return c >= 'a' && c <= 'z';
                         });
    if (!letters) return std::nullopt;
    return code;
}

std::optional<double> parse_import_number(std::string_view text) {
    std::string t;
    const std::string_view trimmed = trim_unicode(text);
    for (std::size_t pos = 0; pos < trimmed.size();) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(trimmed, pos);
        if (c == ' ' || c == ',' || c == '_' || c == 0x00A0) continue;
        t.append(trimmed.substr(start, pos - start));
    }
    if (is_thousands_grouping(t)) {
        std::erase(t, '.');
    } else {
        t = ascii_lower(t);
    }
    double multiplier = 1;
    if (t.ends_with('k')) {
        multiplier = 1'000;
        t.pop_back();
    } else if (t.ends_with('m')) {
        multiplier = 1'000'000;
        t.pop_back();
    }
    if (!is_decimal_number(t)) return std::nullopt;
    const double value = std::strtod(t.c_str(), nullptr) * multiplier;
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value == 0 ? 0.0 : value;
}

Result<ImportRow, std::string> parse_import_row(const std::vector<std::string>& record,
                                                const ImportColumns& columns,
                                                std::string_view country, std::size_t line) {
    const std::string_view keyword = trim_unicode(cell_at(record, columns.keyword));
    if (keyword.empty()) return unexpected(std::string("empty keyword"));
    std::string row_country(country);
    if (columns.country) {
        const std::string& cell = cell_at(record, *columns.country);
        if (!trim_unicode(cell).empty()) {
            auto code = normalise_country_code(cell);
            if (!code) return unexpected("unrecognised country '" + cell + "'");
            row_country = std::move(*code);
        }
    }
    const std::string& score_cell = cell_at(record, columns.score);
    const auto value = parse_import_number(score_cell);
    if (!value) return unexpected("no numeric value in '" + score_cell + "'");
    return ImportRow{std::string(keyword), std::move(row_country), line, *value};
}

std::vector<PopularityRow> build_import_rows(std::vector<ImportRow> rows, Store store,
                                             bool volume_scale, UtcTime fetched_at) {
    std::unordered_map<std::string, std::size_t> index;  // country "\n" phrase key -> survivor
    std::vector<ImportRow> survivors;
    for (auto& row : rows) {
        std::string key = row.country + '\n' + collapse_whitespace(row.phrase);
        auto [it, inserted] = index.emplace(std::move(key), survivors.size());
        if (inserted) {
            survivors.push_back(std::move(row));
        } else {
            survivors[it->second] = std::move(row);
        }
    }
    std::stable_sort(survivors.begin(), survivors.end(),
                     [](const ImportRow& a, const ImportRow& b) { return a.line < b.line; });
    std::vector<PopularityRow> out;
    out.reserve(survivors.size());
    for (auto& row : survivors) {
        const std::uint8_t score =
            volume_scale
                ? volume_to_score(row.value)
                : static_cast<std::uint8_t>(std::isfinite(row.value)
                                                ? std::clamp(std::round(row.value), 0.0, 100.0)
                                                : 0.0);
        out.push_back({std::move(row.country), store, std::move(row.phrase), row.value, fetched_at,
                       PopularitySource::imported, score});
    }
    return out;
}

Result<PopularityImport, PopularityError> parse_popularity_import(const Clock& clock,
                                                                  std::string_view content,
                                                                  Store store,
                                                                  std::string_view country) {
    const UtcTime fetched_at = clock.now();
    if (content.size() > kMaxImportBytes) return unexpected(import_error("file exceeds 50 MB"));
    const std::string text = VQ_TRY(decode_text_file(content));
    const auto import_country = normalise_country_code(country);
    if (!import_country) {
        return unexpected(
            import_error("'" + std::string(country) + "' is not an ISO alpha-2 country code"));
    }
    const auto header = find_header_line(text);
    if (!header) return unexpected(import_error(std::string(kNoColumns)));

    detail::CsvReader reader(std::string_view(text).substr(header->offset), header->delimiter);
    const auto header_record = reader.next();
    const auto columns = header_record ? map_import_columns(*header_record) : std::nullopt;
    if (!columns) return unexpected(import_error(std::string(kNoColumns)));

    PopularityImport result;
    result.columns = *columns;
    std::vector<ImportRow> accepted;
    std::size_t line = header->number + 1;
    for (auto record = reader.next(); record; record = reader.next(), ++line) {
        auto row = parse_import_row(*record, *columns, *import_country, line);
        if (row) {
            accepted.push_back(std::move(*row));
        } else {
            result.warnings.push_back({std::move(row.error()), line});
        }
    }
    result.volume_scale = columns->score_kind == ScoreColumnKind::volume ||
                          std::any_of(accepted.begin(), accepted.end(),
                                      [](const ImportRow& r) { return r.value > 100; });
    result.rows = build_import_rows(std::move(accepted), store, result.volume_scale, fetched_at);
    return result;
}

}  // namespace vorlaquin::popularity
