// Reading one analytics report segment: URL check, credential-free download, gzip unpacking, the
// table parser and the per-row interpretation into running totals.
#include <zlib.h>

#include <charconv>
#include <limits>

#include "vorlaquin/base/text.hpp"
#include "vorlaquin/console-apple/analytics.hpp"
#include "vorlaquin/console-apple/request.hpp"
#include "vorlaquin/netkit/api.hpp"
#include "vorlaquin/netkit/client.hpp"
#include "vorlaquin/netkit/url.hpp"

namespace vorlaquin::console_apple {

namespace {

constexpr std::string_view kSegmentTooLarge = "report segment is too large";
// Rows parsed ahead of adding them to the totals.
constexpr std::size_t kSegmentRowBatch = 4096;

AscError unpack_error(std::string reason) {
    return AscError::unexpected_response("cannot unpack report segment: " + std::move(reason));
}

// The first gzip member of `body`, at most kMaxUnpackedSegmentBytes of it; more is refused rather
// than summed from a cut table.
Result<std::string, AscError> gunzip(std::string_view body) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return unexpected(unpack_error("zlib init"));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    std::string out;
    constexpr std::size_t kChunk = 1 << 20;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (out.size() > kMaxUnpackedSegmentBytes) {
            inflateEnd(&stream);
            return unexpected(AscError::unexpected_response(std::string(kSegmentTooLarge)));
        }
        const std::size_t used = out.size();
        // Room for one byte past the limit, so a stream that goes on is seen to go on.
        const std::size_t room = std::min(kChunk, kMaxUnpackedSegmentBytes + 1 - used);
        out.resize(used + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = static_cast<uInt>(room);
        rc = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + room - stream.avail_out);
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR && stream.avail_in == 0) rc = Z_DATA_ERROR;
        if (rc != Z_OK) {
            std::string reason = stream.msg != nullptr ? stream.msg : "unexpected end of file";
            if (rc == Z_BUF_ERROR || (rc == Z_DATA_ERROR && stream.msg == nullptr)) {
                reason = "unexpected end of file";
            }
            inflateEnd(&stream);
            return unexpected(unpack_error(std::move(reason)));
        }
    }
    inflateEnd(&stream);
    if (out.size() > kMaxUnpackedSegmentBytes) {
        return unexpected(AscError::unexpected_response(std::string(kSegmentTooLarge)));
    }
    return out;
}

std::vector<std::string> split_fields(std::string_view line, char delimiter) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == delimiter && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The table's rows in order, handed to `add` in batches of at most `batch_size` rows, so a large
// segment is never held as one list of rows (the totals are all that outlive a batch).
template <class Add>
void for_each_row_batch(std::string_view text, std::size_t batch_size, Add add) {
    std::optional<std::vector<std::string>> names;
    char delimiter = ',';
    std::vector<ReportTableRow> batch;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        while (line.ends_with('\r')) line.remove_suffix(1);
        if (trim_unicode(line).empty()) continue;
        if (!names) {
            constexpr std::string_view kBom = "\xEF\xBB\xBF";
            while (line.starts_with(kBom)) line.remove_prefix(kBom.size());
            delimiter = line.find('\t') != std::string_view::npos ? '\t' : ',';
            names.emplace();
            for (const auto& field : split_fields(line, delimiter)) {
                names->push_back(ascii_lower(trim_unicode(field)));
            }
            continue;
        }
        const auto fields = split_fields(line, delimiter);
        ReportTableRow row;
        for (std::size_t k = 0; k < names->size() && k < fields.size(); ++k) {
            row[(*names)[k]] = std::string(trim_unicode(fields[k]));
        }
        batch.push_back(std::move(row));
        if (batch.size() >= batch_size) {
            add(batch);
            batch.clear();
        }
    }
    if (!batch.empty()) add(batch);
}

TrafficSource source_of(std::string_view text) {
    const std::string lower = ascii_lower(trim_unicode(text));
    if (lower == "app store search") return TrafficSource::Search;
    if (lower == "app store browse") return TrafficSource::Browse;
    if (lower == "web referrer") return TrafficSource::WebReferrer;
    if (lower == "app referrer") return TrafficSource::AppReferrer;
    return TrafficSource::Other;
}

std::optional<std::uint64_t> parse_count(std::string_view text) {
    std::string digits;
    for (char c : trim_unicode(text)) {
        if (c != ',') digits += c;
    }
    std::string_view rest = digits;
    if (rest.starts_with('+')) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    for (char c : rest) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    return value;
}

std::optional<std::string_view> column(const ReportTableRow& row, const char* name) {
    auto it = row.find(name);
    if (it == row.end()) return std::nullopt;
    return std::string_view(it->second);
}

bool is_two_letters(std::string_view text) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return text.size() == 2 && letter(text[0]) && letter(text[1]);
}

// The key and count of a row, or none when its date or count is unusable.
std::optional<std::pair<AnalyticsRowKey, std::uint64_t>> basic_fields(const ReportTableRow& row) {
    auto date_text = column(row, "date");
    auto date = date_text ? parse_report_day(*date_text) : std::nullopt;
    if (!date) return std::nullopt;
    auto count_text = column(row, "counts");
    auto count = count_text ? parse_count(*count_text) : std::nullopt;
    if (!count) return std::nullopt;
    AnalyticsRowKey key;
    key.date = *date;
    auto source = column(row, "source type");
    key.source = source ? source_of(*source) : TrafficSource::Other;
    if (auto territory = column(row, "territory")) {
        const std::string_view trimmed = trim_unicode(*territory);
        key.territory = is_two_letters(trimmed) ? ascii_lower(trimmed) : std::string(trimmed);
    }
    return std::pair{std::move(key), *count};
}

AnalyticsRow& entry(AnalyticsTotals& totals, const AnalyticsRowKey& key) {
    auto [it, inserted] = totals.try_emplace(key);
    if (inserted) {
        it->second.date = key.date;
        it->second.source = key.source;
        it->second.territory = key.territory;
    }
    return it->second;
}

// Digits only (one or two for month and day), giving a valid calendar day.
std::optional<Day> parse_us_day(std::string_view text) {
    const auto first = text.find('/');
    const auto second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view part, std::size_t max_digits) -> std::optional<int> {
        if (part.empty() || part.size() > max_digits) return std::nullopt;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    auto month = number(text.substr(0, first), 2);
    auto day = number(text.substr(first + 1, second - first - 1), 2);
    auto year = number(text.substr(second + 1), 5);
    if (!month || !day || !year) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(*year),
                                          std::chrono::month(static_cast<unsigned>(*month)),
                                          std::chrono::day(static_cast<unsigned>(*day))};
    if (!ymd.ok()) return std::nullopt;
    return Day(ymd);
}

}  // namespace

std::string_view traffic_source_name(TrafficSource source) {
    switch (source) {
        case TrafficSource::Search:
            return "search";
        case TrafficSource::Browse:
            return "browse";
        case TrafficSource::WebReferrer:
            return "web_referrer";
        case TrafficSource::AppReferrer:
            return "app_referrer";
        case TrafficSource::Other:
            break;
    }
    return "other";
}

std::optional<Day> parse_report_day(std::string_view text) {
    const std::string_view trimmed = trim_unicode(text);
    if (auto day = parse_day(trimmed)) return day;
    return parse_us_day(trimmed);
}

Result<std::string, AscError> decode_segment(std::string_view body) {
    if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1F &&
        static_cast<unsigned char>(body[1]) == 0x8B) {
        std::string text = VQ_TRY(gunzip(body));
        if (!is_valid_utf8(text))
            return unexpected(unpack_error("stream did not contain valid UTF-8"));
        return text;
    }
    if (!is_valid_utf8(body))
        return unexpected(AscError::unexpected_response("report segment is not UTF-8"));
    return std::string(body);
}

std::vector<ReportTableRow> parse_report_table(std::string_view text) {
    std::vector<ReportTableRow> rows;
    for_each_row_batch(text, std::numeric_limits<std::size_t>::max(),
                       [&](std::vector<ReportTableRow>& batch) { rows = std::move(batch); });
    return rows;
}

void add_engagement_rows(AnalyticsTotals& totals, const std::vector<ReportTableRow>& rows) {
    for (const auto& row : rows) {
        auto fields = basic_fields(row);
        if (!fields) continue;
        auto event = column(row, "event");
        const std::string kind = event ? ascii_lower(*event) : std::string();
        if (kind == "impression") {
            entry(totals, fields->first).impressions += fields->second;
        } else if (kind == "page view") {
            entry(totals, fields->first).page_views += fields->second;
        }
    }
}

void add_download_rows(AnalyticsTotals& totals, const std::vector<ReportTableRow>& rows) {
    for (const auto& row : rows) {
        auto fields = basic_fields(row);
        if (!fields) continue;
        auto type = column(row, "download type");
        const std::string kind = type ? ascii_lower(*type) : std::string();
        if (kind == "first-time download" || kind == "redownload") {
            entry(totals, fields->first).downloads += fields->second;
        }
    }
}

void add_segment_rows(AnalyticsTotals& totals, std::string_view text, ReportCategory category) {
    for_each_row_batch(text, kSegmentRowBatch, [&](const std::vector<ReportTableRow>& rows) {
        if (category == ReportCategory::Commerce) {
            add_download_rows(totals, rows);
        } else {
            add_engagement_rows(totals, rows);
        }
    });
}

std::vector<AnalyticsRow> rows_from_totals(const AnalyticsTotals& totals) {
    std::vector<AnalyticsRow> rows;
    rows.reserve(totals.size());
    for (const auto& [key, row] : totals) rows.push_back(row);
    return rows;
}

Result<void, AscError> read_segment(const AscClient& client, std::string_view url,
                                    ReportCategory category, AnalyticsTotals& totals) {
    auto parts = netkit::parse_url(url);
    if (!parts) return unexpected(AscError::invalid_input("bad segment url: " + parts.error()));
    const std::string host = parts->host.value_or("");
    const bool allowed_scheme =
        parts->scheme == "https" || (parts->scheme == "http" && netkit::is_loopback_host(host));
    if (!allowed_scheme || parts->has_userinfo) {
        return unexpected(AscError::of(AscError::Kind::RefusedHost, netkit::url_host(url)));
    }
    // No credentials of any kind: the URL itself is the permission.
    netkit::RequestSpec spec{std::string(url)};
    spec.max_body_bytes = kMaxSegmentBytes;
    auto response = netkit::send_raw(client.download_client(), spec);
    if (!response) return unexpected(asc_network_error(response.error()));
    if (response->status < 200 || response->status > 299) {
        return unexpected(AscError::api("report segment download failed", response->status));
    }
    if (response->body_too_large || response->body.size() > kMaxSegmentBytes) {
        return unexpected(AscError::unexpected_response(std::string(kSegmentTooLarge)));
    }
    const std::string text = VQ_TRY(decode_segment(response->body));
    response->body = {};
    add_segment_rows(totals, text, category);
    return {};
}

}  // namespace vorlaquin::console_apple
