#pragma once
// Reading the text of HLS playlists: lines, numbers, dates and URIs, locale-free and on the
// UTF-8 bytes as they came (bytes that are no valid UTF-8 never match a separator).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant::hls {

/// The text split at every line break (LF, CR, CR LF, VT, FF, NEL, U+2028, U+2029), empty
/// pieces dropped, each piece trimmed of spaces and tabs (the Unicode space separators).
/// A piece made of spaces only stays as an empty line. The views point into `text`.
std::vector<std::string_view> lines(std::string_view text);

/// `text` without leading and trailing spaces and tabs (the Unicode space separators).
std::string_view trimmed(std::string_view text);

/// A decimal number as written (optional sign, digits, fraction, exponent), nothing for any
/// other text, including infinities and NaN.
std::optional<double> decimalNumber(std::string_view text);

/// A decimal integer: an optional sign, then digits only. Nothing when it does not fit.
std::optional<int64_t> decimalInteger(std::string_view text);

/// An internet date and time (RFC 3339): "YYYY-MM-DDTHH:MM:SS", optional fractional seconds
/// when `fraction` is set, then "Z" or an offset "+HH:MM" (also "+HHMM").
std::optional<std::chrono::system_clock::time_point> internetDateTime(std::string_view text, bool fraction);

/// `uri` resolved against the playlist URL; nothing when it is no http or https URL.
std::optional<std::string> resolve(std::string_view baseURL, std::string_view uri);

/// Resolves many URIs against one playlist URL. A bare file name, the common case in a long
/// playlist, is appended to the playlist's folder without parsing the URL again; every other
/// URI goes through `resolve`.
class URLResolver {
public:
    explicit URLResolver(std::string_view baseURL);
    std::optional<std::string> operator()(std::string_view uri) const;

private:
    std::string base_;
    /// The resolved URL of a bare name without that name; none when the base is no URL.
    std::optional<std::string> folder_;
};

inline bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace velmorant::hls
