#pragma once
// An absolute URL split into its parts by libcurl's URL parser: what that parser accepts is
// what "parses as a URL" means throughout the application.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

struct URLQueryItem {
    std::string name;
    /// Absent for an item without "=" ("?v"); empty for "?v=".
    std::optional<std::string> value;
    bool operator==(const URLQueryItem&) const = default;
};

struct URLComponents {
    /// Lower case, as libcurl gives it.
    std::string scheme;
    /// As written (not lower-cased), without the brackets of an IPv6 literal; empty when none.
    std::string host;
    /// Percent-encoded, as written; "/" when the URL has no path.
    std::string path;
    /// The query without "?", percent-encoded; absent when the URL has none.
    std::optional<std::string> query;
    /// The whole URL as libcurl writes it back.
    std::string absoluteString;

    /// Nothing when `text` is no absolute URL (any scheme), or holds spaces or control characters.
    static std::optional<URLComponents> parse(std::string_view text);

    /// The path's segments after the root, each percent-decoded; empty segments dropped.
    std::vector<std::string> pathSegments() const;
    /// The query split at "&", each item at its first "=", names and values percent-decoded
    /// ("+" stays "+"); empty items dropped.
    std::vector<URLQueryItem> queryItems() const;

    /// `text` with every "%XX" escape undone (invalid escapes stay as written).
    static std::string percentDecoded(std::string_view text);
    /// `text` with every byte outside the unreserved set (RFC 3986) percent-escaped: safe as a
    /// query value or a path segment.
    static std::string percentEncoded(std::string_view text);
};

}  // namespace velmorant
