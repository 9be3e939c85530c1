#pragma once
// Numbers inside operator texts, written as the C locale writes them ("29.97", never "29,97"),
// whatever locale the process runs under. Stateless; callable from any thread.
#include <string>

namespace velmorant::UIFormat {

/// `value` with `decimals` digits after the point, as C's "%.*f" writes it in the C locale.
std::string fixed(double value, int decimals);
/// `value` in the shortest general form, as C's "%g" writes it in the C locale ("2.5", "8",
/// "1e+20").
std::string general(double value);

}  // namespace velmorant::UIFormat
