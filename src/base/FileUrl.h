#pragma once
// file:// URL texts for absolute paths, with percent escapes (as stored in index files).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmorant::FileUrl {

/// "file://" + the absolute path with every byte outside the unreserved set and "/" escaped.
std::string fromPath(const std::filesystem::path& absolutePath);
/// The path's bytes with every byte outside the unreserved set and "/" percent-escaped, as a
/// URL path (RFC 2396); relative paths stay relative.
std::string escapePath(const std::filesystem::path& path);
/// The path of a "file://" URL (empty or "localhost" host only); absent when malformed.
std::optional<std::filesystem::path> toPath(std::string_view url);

}  // namespace velmorant::FileUrl
