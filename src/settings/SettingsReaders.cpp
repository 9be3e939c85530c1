#include "settings/SettingsReaders.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace velmorant::SettingsReaders {

namespace {

std::string_view withoutPlus(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

template <class T>
std::optional<T> parseWhole(std::string_view text) {
    text = withoutPlus(text);
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<bool> flag(const std::optional<nlohmann::json>& stored) {
    if (!stored) return std::nullopt;
    if (stored->is_boolean()) return stored->get<bool>();
    if (stored->is_number()) {
        double x = stored->get<double>();
        if (x == 0) return false;
        if (x == 1) return true;
        return std::nullopt;
    }
    if (stored->is_string()) {
        std::string lower = stored->get<std::string>();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return lower == "1" || lower == "true" || lower == "yes";
    }
    return std::nullopt;
}

std::optional<double> number(const std::optional<nlohmann::json>& stored) {
    if (!stored) return std::nullopt;
    if (stored->is_number()) return stored->get<double>();
    if (stored->is_string()) return parseWhole<double>(stored->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<int64_t> integer(const std::optional<nlohmann::json>& stored) {
    if (!stored) return std::nullopt;
    if (stored->is_number_unsigned()) {
        auto x = stored->get<uint64_t>();
        if (x > uint64_t(INT64_MAX)) return std::nullopt;
        return int64_t(x);
    }
    if (stored->is_number_integer()) return stored->get<int64_t>();
    if (stored->is_number_float()) {
        double x = stored->get<double>();
        // Every double from −2^63 up to (not including) 2^63 fits, and only whole ones count.
        if (!std::isfinite(x) || x != std::trunc(x) || x < -0x1p63 || x >= 0x1p63) return std::nullopt;
        return int64_t(x);
    }
    if (stored->is_string()) return parseWhole<int64_t>(stored->get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<std::string> text(const std::optional<nlohmann::json>& stored) {
    if (!stored) return std::nullopt;
    if (stored->is_string()) return stored->get<std::string>();
    if (stored->is_number()) return stored->dump();
    return std::nullopt;
}

}  // namespace velmorant::SettingsReaders

