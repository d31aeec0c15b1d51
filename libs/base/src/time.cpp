#include "vorlaquin/base/time.hpp"

#include <cstdio>

namespace vorlaquin {

namespace chr = std::chrono;

std::int64_t to_unix_ms(UtcTime t) { return t.time_since_epoch().count(); }

UtcTime from_unix_ms(std::int64_t ms) { return UtcTime{chr::milliseconds{ms}}; }

Day utc_day(UtcTime t) { return chr::floor<chr::days>(t); }

UtcTime day_start(Day d) { return chr::time_point_cast<chr::milliseconds>(d); }

std::string format_day(Day d) {
    chr::year_month_day ymd{d};
    int y = static_cast<int>(ymd.year());
    char buf[32];
    if (y >= 0 && y <= 9999) {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()));
    } else {
        std::snprintf(buf, sizeof buf, "%+05d-%02u-%02u", y, static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()));
    }
    return buf;
}

namespace {

// Reads between min and max ASCII digits at `pos`; advances pos.
std::optional<long> read_digits(std::string_view s, std::size_t& pos, int min, int max) {
    long v = 0;
    int n = 0;
    while (pos < s.size() && n < max && s[pos] >= '0' && s[pos] <= '9') {
        v = v * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    if (n < min) return std::nullopt;
    return v;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::optional<Day> make_day(long y, long m, long d) {
    chr::year_month_day ymd{chr::year{static_cast<int>(y)}, chr::month{static_cast<unsigned>(m)},
                            chr::day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) return std::nullopt;
    return Day{ymd};
}

std::optional<Day> parse_date_prefix(std::string_view s, std::size_t& pos, bool strict_widths) {
    int sign = 1;
    if (!strict_widths && pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        sign = s[pos] == '-' ? -1 : 1;
        ++pos;
    }
    auto y = read_digits(s, pos, strict_widths ? 4 : 1, strict_widths ? 4 : 6);
    if (!y || !expect(s, pos, '-')) return std::nullopt;
    auto m = read_digits(s, pos, strict_widths ? 2 : 1, 2);
    if (!m || !expect(s, pos, '-')) return std::nullopt;
    auto d = read_digits(s, pos, strict_widths ? 2 : 1, 2);
    if (!d) return std::nullopt;
    return make_day(sign * *y, *m, *d);
}

}  // namespace

std::optional<Day> parse_day(std::string_view text) {
    std::size_t pos = 0;
    auto day = parse_date_prefix(text, pos, false);
    if (!day || pos != text.size()) return std::nullopt;
    return day;
}

std::string format_rfc3339_ms(UtcTime t) {
    Day d = utc_day(t);
    auto ms_of_day = (t - day_start(d)).count();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%sT%02lld:%02lld:%02lld.%03lldZ", format_day(d).c_str(),
                  static_cast<long long>(ms_of_day / 3'600'000),
                  static_cast<long long>(ms_of_day / 60'000 % 60),
                  static_cast<long long>(ms_of_day / 1000 % 60),
                  static_cast<long long>(ms_of_day % 1000));
    return buf;
}

std::string format_rfc3339_seconds(UtcTime t) {
    std::string s = format_rfc3339_ms(t);
    s.erase(s.size() - 5, 4);  // drop ".sss", keep "Z"
    return s;
}

std::optional<UtcTime> parse_rfc3339(std::string_view s) {
    std::size_t pos = 0;
    auto day = parse_date_prefix(s, pos, true);
    if (!day || pos >= s.size()) return std::nullopt;
    if (s[pos] != 'T' && s[pos] != 't' && s[pos] != ' ') return std::nullopt;
    ++pos;
    auto hh = read_digits(s, pos, 2, 2);
    if (!hh || !expect(s, pos, ':')) return std::nullopt;
    auto mm = read_digits(s, pos, 2, 2);
    if (!mm || !expect(s, pos, ':')) return std::nullopt;
    auto ss = read_digits(s, pos, 2, 2);
    if (!ss || *hh > 23 || *mm > 59 || *ss > 60) return std::nullopt;
    long ms = 0;
    if (expect(s, pos, '.')) {
        int digits = 0;
        std::size_t start = pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            if (digits < 3) ms = ms * 10 + (s[pos] - '0');
            ++digits;
            ++pos;
        }
        if (pos == start) return std::nullopt;
        for (; digits < 3; ++digits) ms *= 10;
    }
    long offset_min = 0;
    if (expect(s, pos, 'Z') || expect(s, pos, 'z')) {
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        int sign = s[pos] == '-' ? -1 : 1;
        ++pos;
        auto oh = read_digits(s, pos, 2, 2);
        if (!oh || !expect(s, pos, ':')) return std::nullopt;
        auto om = read_digits(s, pos, 2, 2);
        if (!om || *oh > 23 || *om > 59) return std::nullopt;
        offset_min = sign * (*oh * 60 + *om);
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    long sec = *ss == 60 ? 59 : *ss;  // a leap second reads as the last second of its minute
    UtcTime t = day_start(*day) + chr::hours{*hh} + chr::minutes{*mm} + chr::seconds{sec} +
                chr::milliseconds{ms} - chr::minutes{offset_min};
    return t;
}

}  // namespace vorlaquin
