#include "vorlaquin/console-google/reports.hpp"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <span>
#include <tuple>

#include <locale.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "vorlaquin/base/log.hpp"
#include "vorlaquin/base/text.hpp"
#include "vorlaquin/base/text_scan.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::console_google {

namespace {

using K = PlayError::Kind;

constexpr std::string_view kBucketPrefix = "pubsite_prod_";
constexpr std::string_view kUri = "gs://";
constexpr std::size_t kMaxBucketRest = 40;
constexpr std::string_view kNotABucket = "not a Play Console reports bucket";
constexpr std::size_t kMaxTermChars = 200;

bool is_bucket_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string month_object(std::string_view package, int year, unsigned month,
                         std::string_view kind) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u", year, month);
    std::string out = report_object_prefix(package);
    out += stamp;
    out += kind;
    return out;
}

Result<std::string, PlayError> checked_package(std::string_view package) {
    if (!is_valid_package_name(package)) {
        return unexpected(
            PlayError::of(K::InvalidInput, "invalid package name '" + std::string(package) + "'"));
    }
    return std::string(package);
}

// The GET, once more with a fresh token after 401.
Result<netkit::HttpResponse, PlayError> storage_get_with_refresh(const PlayStorageClient& client,
                                                                 const std::string& url) {
    const std::function<Result<netkit::HttpResponse, PlayError>()> attempt = [&] {
        return storage_get(client, url, kMaxReportBytes);
    };
    return netkit::send_with_refresh<PlayError>(
        attempt, [&] { invalidate_play_token(client.token_source); });
}

PlayError failed_answer(const netkit::HttpResponse& answer) {
    return play_error_for_status(answer.status, answer.body, std::nullopt);
}

// The URL of `segments` under the storage base, on the base's own origin.
Result<std::string, PlayError> storage_url(std::string_view base,
                                           std::span<const std::string_view> segments,
                                           std::string_view bad_base) {
    auto url = netkit::append_path_segments(base, segments);
    if (!url) return unexpected(PlayError::of(K::InvalidInput, std::string(bad_base)));
    if (!netkit::same_origin(*url, base)) {
        return unexpected(PlayError::of(K::RefusedHost, netkit::url_host(*url)));
    }
    return std::move(*url);
}

// The lines of a report, one at a time: split at LF, trailing CRs removed.
class ReportLines {
  public:
    explicit ReportLines(std::string_view text) : rest_(text) {}
    std::optional<std::string_view> next() {
        if (done_) return std::nullopt;
        const std::size_t end = rest_.find('\n');
        std::string_view line = rest_.substr(0, end);
        if (end == std::string_view::npos) {
            done_ = true;
        } else {
            rest_.remove_prefix(end + 1);
        }
        while (line.ends_with('\r')) line.remove_suffix(1);
        return line;
    }

  private:
    std::string_view rest_;
    bool done_ = false;
};

// Reads the header (the first line that is not blank, its fields ASCII lower-cased) and hands
// each later line that is not blank to `on_line` split into fields; false without a header.
template <class OnLine>
bool read_report(std::string_view text, bool strip_mark, std::vector<std::string>& header,
                 OnLine&& on_line) {
    ReportLines lines(text);
    bool have_header = false;
    while (auto line = lines.next()) {
        const bool starts_plain = !line->empty() && line->front() > ' ' && line->front() < 0x7F;
        if (!starts_plain && trim_unicode(*line).empty()) continue;
        if (have_header) {
            on_line(split_csv_line(*line));
            continue;
        }
        std::string_view first = *line;
        if (strip_mark) {
            while (first.starts_with("\xEF\xBB\xBF")) first.remove_prefix(3);
        }
        for (auto& field : split_csv_line(first)) header.push_back(ascii_lower(field));
        have_header = true;
    }
    return have_header;
}

std::optional<std::size_t> column_where(const std::vector<std::string>& header, auto&& test) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (test(header[i])) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> column_equal(const std::vector<std::string>& header,
                                        std::string_view name) {
    return column_where(header, [&](const std::string& f) { return f == name; });
}

std::optional<std::size_t> column_containing(const std::vector<std::string>& header,
                                             std::string_view part) {
    return column_where(header,
                        [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

const std::string* field_at(const std::vector<std::string>& fields, std::size_t index) {
    return index < fields.size() ? &fields[index] : nullptr;
}

std::string country_code(std::string_view cell) {
    std::string code = ascii_lower(cell);
    const bool two_letters =
        code.size() == 2 && code[0] >= 'a' && code[0] <= 'z' && code[1] >= 'a' && code[1] <= 'z';
    return two_letters ? code : std::string();
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    return b > max - a ? max : a + b;
}

std::optional<std::string> search_term(std::string_view cell) {
    std::string term = unicode_lower(collapse_unicode_whitespace(cell));
    if (term.empty() || term == "other" || char_count(term) > kMaxTermChars) return std::nullopt;
    return term;
}

}  // namespace

std::string_view play_traffic_source_name(PlayTrafficSource source) {
    switch (source) {
        case PlayTrafficSource::search:
            return "search";
        case PlayTrafficSource::browse:
            return "browse";
        case PlayTrafficSource::web_referrer:
            return "web_referrer";
        case PlayTrafficSource::other:
            return "other";
    }
    return "other";
}

std::optional<std::string> parse_report_bucket(std::string_view text) {
    std::string_view name = trim_unicode(text);
    while (name.starts_with(kUri)) name.remove_prefix(kUri.size());
    while (name.ends_with('/')) name.remove_suffix(1);
    name = name.substr(0, name.find('/'));
    if (!name.starts_with(kBucketPrefix)) return std::nullopt;
    const std::string_view rest = name.substr(kBucketPrefix.size());
    if (rest.empty() || rest.size() > kMaxBucketRest) return std::nullopt;
    for (char c : rest) {
        if (!is_bucket_char(c)) return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::string> rev_bucket_alternative(std::string_view text) {
    auto bucket = parse_report_bucket(text);
    if (!bucket) return std::nullopt;
    const std::string_view rest = std::string_view(*bucket).substr(kBucketPrefix.size());
    if (rest.starts_with("rev_")) return std::nullopt;
    return std::string(kBucketPrefix) + "rev_" + std::string(rest);
}

std::string report_object_prefix(std::string_view package) {
    return "stats/store_performance/store_performance_" + std::string(package) + "_";
}

std::string country_report_object(std::string_view package, int year, unsigned month) {
    return month_object(package, year, month, "_country.csv");
}

std::string traffic_report_object(std::string_view package, int year, unsigned month) {
    return month_object(package, year, month, "_traffic_source.csv");
}

Result<std::string, PlayError> report_media_url(std::string_view storage_base,
                                                std::string_view bucket, std::string_view object) {
    const std::string_view segments[] = {"storage", "v1", "b", bucket, "o", object};
    std::string url = VQ_TRY(storage_url(storage_base, segments, "bad storage base"));
    return url + "?alt=media";
}

Result<netkit::HttpResponse, PlayError> storage_get(const PlayStorageClient& client,
                                                    const std::string& url,
                                                    std::optional<std::size_t> max_body) {
    const std::string token = VQ_TRY(play_access_token(client.token_source, client.http));
    netkit::RequestSpec spec(url);
    // The header lives only in this request; the HTTP kit never logs request headers.
    spec.headers.emplace_back("Authorization", "Bearer " + token);
    spec.max_body_bytes = max_body;
    auto sent = netkit::send_raw(client.http, spec);
    if (!sent) return unexpected(play_network_error(sent.error()));
    return std::move(*sent);
}

Result<std::optional<std::vector<std::string>>, PlayError> list_report_objects(
    const PlayStorageClient& client, std::string_view bucket_text, std::string_view package) {
    VQ_TRY(checked_package(package));
    const auto bucket = parse_report_bucket(bucket_text);
    if (!bucket) return unexpected(PlayError::of(K::InvalidInput, std::string(kNotABucket)));
    const std::string_view segments[] = {"storage", "v1", "b", *bucket, "o"};
    netkit::RequestSpec spec(VQ_TRY(storage_url(client.base, segments, "bad storage base URL")));
    spec.query = {{"prefix", report_object_prefix(package)},
                  {"maxResults", "500"},
                  {"fields", "items(name)"}};
    auto url = netkit::request_url(spec);
    if (!url) return unexpected(PlayError::of(K::InvalidInput, "bad storage base URL"));

    const auto answer = VQ_TRY(storage_get_with_refresh(client, *url));
    if (answer.status == 404) return std::optional<std::vector<std::string>>{};
    if (answer.status < 200 || answer.status > 299) return unexpected(failed_answer(answer));
    if (answer.body_too_large) {
        return unexpected(PlayError::of(K::Unexpected, "bucket listing: the answer is too large"));
    }
    auto listing = netkit::read_json_response(answer);
    if (!listing)
        return unexpected(
            PlayError::of(K::Unexpected, "bucket listing: " + listing.error().message));
    if (!listing->is_object()) {
        return unexpected(PlayError::of(K::Unexpected, "bucket listing: not an object"));
    }
    std::vector<std::string> names;
    const auto items = listing->find("items");
    if (items == listing->end() || items->is_null()) return std::optional(std::move(names));
    if (!items->is_array()) {
        return unexpected(PlayError::of(K::Unexpected, "bucket listing: items is not a list"));
    }
    for (const auto& item : *items) {
        if (!item.is_object()) continue;
        const auto name = item.find("name");
        if (name != item.end() && name->is_string()) names.push_back(name->get<std::string>());
    }
    return std::optional(std::move(names));
}

Result<std::optional<std::string>, PlayError> download_play_report(const PlayStorageClient& client,
                                                                   std::string_view bucket_text,
                                                                   std::string_view object) {
    const auto bucket = parse_report_bucket(bucket_text);
    if (!bucket) return unexpected(PlayError::of(K::InvalidInput, std::string(kNotABucket)));
    const std::string url = VQ_TRY(report_media_url(client.base, *bucket, object));
    auto answer = VQ_TRY(storage_get_with_refresh(client, url));
    if (answer.status == 404) return std::optional<std::string>{};
    if (answer.status >= 200 && answer.status <= 299) {
        if (answer.body_too_large) {
            return unexpected(PlayError::of(K::Unexpected, "report file is too large"));
        }
        return std::optional(std::move(answer.body));
    }
    return unexpected(failed_answer(answer));
}

Result<std::optional<std::vector<PlayCountryRow>>, PlayError> fetch_country_report(
    const PlayStorageClient& client, std::string_view bucket_text, std::string_view package,
    int year, unsigned month) {
    VQ_TRY(checked_package(package));
    auto bytes = VQ_TRY(
        download_play_report(client, bucket_text, country_report_object(package, year, month)));
    if (!bytes) return std::optional<std::vector<PlayCountryRow>>{};
    return std::optional(parse_country_report(VQ_TRY(decode_report_text(*bytes))));
}

Result<std::optional<std::vector<PlayTrafficRow>>, PlayError> fetch_traffic_report(
    const PlayStorageClient& client, std::string_view bucket_text, std::string_view package,
    int year, unsigned month) {
    VQ_TRY(checked_package(package));
    auto bytes = VQ_TRY(
        download_play_report(client, bucket_text, traffic_report_object(package, year, month)));
    if (!bytes) return std::optional<std::vector<PlayTrafficRow>>{};
    return std::optional(parse_traffic_report(VQ_TRY(decode_report_text(*bytes))));
}

Result<std::string, PlayError> decode_report_text(std::string_view bytes) {
    const bool big = bytes.starts_with("\xFE\xFF");
    const bool little = bytes.starts_with("\xFF\xFE");
    if (big || little) {
        const std::string_view rest = bytes.substr(2);
        const auto unit_at = [&](std::size_t i) -> char32_t {
            const auto a = static_cast<unsigned char>(rest[i]);
            const auto b = static_cast<unsigned char>(rest[i + 1]);
            return big ? (char32_t(a) << 8) | b : (char32_t(b) << 8) | a;
        };
        const std::size_t units = rest.size() / 2;
        std::string out;
        out.reserve(rest.size());
        for (std::size_t i = 0; i < units; ++i) {
            char32_t unit = unit_at(i * 2);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const char32_t low = i + 1 < units ? unit_at((i + 1) * 2) : 0;
                if (low < 0xDC00 || low > 0xDFFF) {
                    return unexpected(PlayError::of(K::Unexpected, "report is not valid UTF-16"));
                }
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return unexpected(PlayError::of(K::Unexpected, "report is not valid UTF-16"));
            }
            append_utf8(out, unit);
        }
        return out;
    }
    if (!is_valid_utf8(bytes))
        return unexpected(PlayError::of(K::Unexpected, "report is not UTF-8"));
    std::string_view text = bytes;
    while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return std::string(text);
}

std::vector<PlayCountryRow> parse_country_report(std::string_view text) {
    std::vector<PlayCountryRow> rows;
    std::vector<std::string> header;
    std::optional<std::size_t> date, visitors, acquisitions, country;
    bool columns_known = false;
    read_report(text, false, header, [&](const std::vector<std::string>& fields) {
        if (!columns_known) {
            date = column_equal(header, "date");
            visitors = column_containing(header, "visitors");
            acquisitions = column_containing(header, "acquisitions");
            country =
                column_where(header, [](const std::string& f) { return f.starts_with("country"); });
            columns_known = true;
        }
        if (!date || !visitors || !acquisitions) return;
        const std::string* day_cell = field_at(fields, *date);
        const auto day = day_cell ? parse_day(*day_cell) : std::nullopt;
        if (!day) return;
        const std::string* country_cell = country ? field_at(fields, *country) : nullptr;
        const std::string* visitors_cell = field_at(fields, *visitors);
        const std::string* acquisitions_cell = field_at(fields, *acquisitions);
        if (visitors_cell == nullptr || acquisitions_cell == nullptr) return;
        rows.push_back(PlayCountryRow{*day, country_cell ? country_code(*country_cell) : "",
                                      parse_report_count(*visitors_cell),
                                      parse_report_count(*acquisitions_cell)});
    });
    return rows;
}

std::vector<PlayTrafficRow> parse_traffic_report(std::string_view text) {
    using Key = std::tuple<Day, PlayTrafficSource, std::optional<std::string>>;
    std::map<Key, std::pair<std::uint64_t, std::uint64_t>> merged;
    std::vector<std::string> header;
    std::optional<std::size_t> date, source, visitors, acquisitions, term;
    bool columns_known = false;
    read_report(text, true, header, [&](const std::vector<std::string>& fields) {
        if (!columns_known) {
            date = column_equal(header, "date");
            source = column_containing(header, "traffic source");
            visitors = column_containing(header, "visitors");
            acquisitions = column_containing(header, "acquisitions");
            term = column_containing(header, "search term");
            columns_known = true;
        }
        if (!date || !source || !visitors || !acquisitions) return;
        const std::string* day_cell = field_at(fields, *date);
        const auto day = day_cell ? parse_day(*day_cell) : std::nullopt;
        const std::string* source_cell = field_at(fields, *source);
        const std::string* visitors_cell = field_at(fields, *visitors);
        const std::string* acquisitions_cell = field_at(fields, *acquisitions);
        if (!day || !source_cell || !visitors_cell || !acquisitions_cell) return;
        const PlayTrafficSource kind = classify_traffic_source(*source_cell);
        std::optional<std::string> line_term;
        if (kind == PlayTrafficSource::search && term) {
            if (const std::string* term_cell = field_at(fields, *term)) {
                line_term = search_term(*term_cell);
            }
        }
        auto& sums = merged[Key{*day, kind, std::move(line_term)}];
        sums.first = saturating_add(sums.first, parse_report_count(*visitors_cell));
        sums.second = saturating_add(sums.second, parse_report_count(*acquisitions_cell));
    });
    std::vector<PlayTrafficRow> rows;
    rows.reserve(merged.size());
    for (auto& [key, sums] : merged) {
        rows.push_back(PlayTrafficRow{std::get<0>(key), std::get<1>(key), std::get<2>(key),
                                      sums.first, sums.second});
    }
    return rows;
}

PlayTrafficSource classify_traffic_source(std::string_view cell) {
    const std::string text = ascii_lower(trim_unicode(cell));
    const auto has = [&](std::string_view part) { return text.find(part) != std::string::npos; };
    if (has("ads")) return PlayTrafficSource::other;
    if (has("search")) return PlayTrafficSource::search;
    if (has("explore")) return PlayTrafficSource::browse;
    if (has("third-party") || has("referral")) return PlayTrafficSource::web_referrer;
    return PlayTrafficSource::other;
}

std::vector<std::string> split_csv_line(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    const auto finish = [&] {
        // Plain ASCII ends need no Unicode trimming (the common case of every report cell).
        const auto plain = [](char c) { return c > ' ' && c < 0x7F; };
        if (field.empty() || (plain(field.front()) && plain(field.back()))) {
            fields.push_back(std::move(field));
        } else {
            fields.emplace_back(trim_unicode(field));
        }
        field.clear();
    };
    bool quoted = false;
    std::size_t i = 0;
    while (i < line.size()) {
        if (quoted) {
            const std::size_t quote = line.find('"', i);
            if (quote == std::string_view::npos) {
                field.append(line.substr(i));
                break;
            }
            field.append(line.substr(i, quote - i));
            if (quote + 1 < line.size() && line[quote + 1] == '"') {
                field.push_back('"');
                i = quote + 2;
            } else {
                quoted = false;
                i = quote + 1;
            }
            continue;
        }
        std::size_t stop = i;
        while (stop < line.size() && line[stop] != ',' && line[stop] != '"') ++stop;
        if (stop == line.size()) {
            field.append(line.substr(i));
            break;
        }
        field.append(line.substr(i, stop - i));
        if (line[stop] == ',') {
            finish();
        } else {
            quoted = true;
        }
        i = stop + 1;
    }
    finish();
    return fields;
}

std::uint64_t parse_report_count(std::string_view cell) {
    std::string digits;
    digits.reserve(cell.size());
    for (char c : cell) {
        if (c != ',' && c != ' ') digits.push_back(c);
    }
    if (!is_decimal_number(digits)) return 0;
    // The C locale's decimal point, whatever locale the program runs in; out-of-range values come
    // back as HUGE_VAL or 0, as a count should read them.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const double value = strtod_l(digits.c_str(), nullptr, c_locale);
    if (!(value > 0)) return 0;
    const double rounded = std::round(value);
    // 2^64 as a double: anything at or above it does not fit.
    if (rounded >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(rounded);
}

}  // namespace vorlaquin::console_google
