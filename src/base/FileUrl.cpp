#include "base/FileUrl.h"

#include <cctype>

namespace velmorant::FileUrl {

std::string fromPath(const std::filesystem::path& absolutePath) { return "file://" + escapePath(absolutePath); }

std::string escapePath(const std::filesystem::path& path) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path.string()) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::optional<std::filesystem::path> toPath(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size()) return std::nullopt;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return std::nullopt;
    url.remove_prefix(scheme.size());
    if (url.substr(0, 9) == "localhost") url.remove_prefix(9);
    if (url.empty() || url.front() != '/') return std::nullopt;
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        if (c == '%') {
            if (i + 2 >= url.size()) return std::nullopt;
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                return -1;
            };
            int hi = hex(url[i + 1]), lo = hex(url[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = char(hi * 16 + lo);
            if (c == 0) return std::nullopt;
            i += 2;
        } else if (c == '?' || c == '#') {
            break;
        } else if (c == 0) {
            // As "%00": a path cannot hold it, and the system would read the path only up to it.
            return std::nullopt;
        }
        path.push_back(c);
    }
    return std::filesystem::path(path);
}

}  // namespace velmorant::FileUrl
