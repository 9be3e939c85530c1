#pragma once
// Names compared the way people expect them in a list: numbers inside names by value
// ("Speaker 2" before "Speaker 10"), case and accents as the current locale orders them.
#include <string_view>

namespace velmorant {

/// Negative, zero or positive as `a` sorts before, with or after `b` (texts are UTF-8).
int localizedStandardCompare(std::string_view a, std::string_view b);

}  // namespace velmorant
