#pragma once
// Text typed by the operator, without the blanks around it.
#include <string>
#include <string_view>

namespace velmorant {

/// `text` without spaces, tabs and line breaks at either end.
inline std::string trimmedText(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

}  // namespace velmorant
