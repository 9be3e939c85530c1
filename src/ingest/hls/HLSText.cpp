#include "ingest/hls/HLSText.h"

#include <algorithm>
#include <charconv>

#include "base/HTTPClient.h"

namespace velmorant::hls {

namespace {

/// Length of the line break at `text[i]`, or 0.
size_t lineBreak(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == 0x0B || c == 0x0C) return 1;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
        const auto d = static_cast<unsigned char>(text[i + 2]);
        if (d == 0xA8 || d == 0xA9) return 3;
    }
    return 0;
}

/// Length of the space (tab or Unicode space separator) starting at `text[i]`, or 0.
size_t spaceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned c = byte(0);
    if (c == ' ' || c == '\t') return 1;
    if (c == 0xC2 && byte(1) == 0xA0) return 2;                                         // U+00A0
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;                      // U+1680
    if (c == 0xE2 && byte(1) == 0x80 && ((byte(2) >= 0x80 && byte(2) <= 0x8A) || byte(2) == 0xAF)) return 3;
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;                      // U+205F
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;                      // U+3000
    return 0;
}

/// Length of the space ending just before `text[end]`, or 0.
size_t spaceBefore(std::string_view text, size_t end) {
    for (size_t length = 1; length <= 3 && length <= end; ++length)
        if (spaceAt(text, end - length) == length) return length;
    return 0;
}

int digits(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size()) return -1;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

/// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end) {
        const size_t n = spaceAt(text.substr(0, end), begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        const size_t n = spaceBefore(text.substr(0, end), end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = lineBreak(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        if (i > start) out.push_back(trimmed(text.substr(start, i - start)));
        i += n;
        start = i;
    }
    if (start < text.size()) out.push_back(trimmed(text.substr(start)));
    return out;
}

std::optional<double> decimalNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Only plain decimal forms: no "inf", "nan" or hexadecimal.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!((first >= '0' && first <= '9') || first == '.')) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int64_t> decimalInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || (text.front() == '-' && text.size() == 1)) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::chrono::system_clock::time_point> internetDateTime(std::string_view text, bool fraction) {
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > monthDays[month - 1] || (month == 2 && day == 29 && !leap)) return std::nullopt;
    size_t at = 19;
    int64_t nanos = 0;
    if (fraction) {
        if (at >= text.size() || text[at] != '.') return std::nullopt;
        ++at;
        int64_t scale = 100'000'000;
        const size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            nanos += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first) return std::nullopt;
    }
    int64_t offsetMinutes = 0;
    const std::string_view zone = text.substr(std::min(at, text.size()));
    if (zone == "Z" || zone == "z") {
    } else if ((zone.size() == 6 && zone[3] == ':') || zone.size() == 5) {
        if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
        const int h = digits(zone, 1, 2), m = digits(zone, zone.size() - 2, 2);
        if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
        offsetMinutes = (zone[0] == '-' ? -1 : 1) * (h * 60 + m);
    } else {
        return std::nullopt;
    }
    const int64_t seconds = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 +
                            second - offsetMinutes * 60;
    // Dates far outside the clock's range of about ±292 years around 1970 are refused.
    if (seconds < -9'000'000'000 || seconds > 9'000'000'000) return std::nullopt;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(seconds) +
                                                                        std::chrono::nanoseconds(nanos)));
}

std::optional<std::string> resolve(std::string_view baseURL, std::string_view uri) {
    return HTTPClient::resolve(baseURL, uri);
}

namespace {

/// A relative reference made of one path segment that resolution leaves as written: no
/// scheme, authority, query, fragment, percent sign or dot segment.
bool isBareName(std::string_view uri) {
    if (uri.empty() || uri == "." || uri == "..") return false;
    return std::all_of(uri.begin(), uri.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == '~' || c == '=' || c == '&' || c == ',' || c == '+';
    });
}

constexpr std::string_view probeName = "x";

}  // namespace

URLResolver::URLResolver(std::string_view baseURL) : base_(baseURL) {
    if (auto probe = resolve(baseURL, probeName); probe && probe->ends_with(probeName)) {
        probe->resize(probe->size() - probeName.size());
        folder_ = std::move(*probe);
    }
}

std::optional<std::string> URLResolver::operator()(std::string_view uri) const {
    if (!folder_) return std::nullopt;
    if (isBareName(uri)) return *folder_ + std::string(uri);
    return resolve(base_, uri);
}

}  // namespace velmorant::hls
