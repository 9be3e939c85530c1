#include "format/NumberText.h"

#include <fmt/format.h>

namespace velmorant::UIFormat {

std::string fixed(double value, int decimals) { return fmt::format("{:.{}f}", value, decimals < 0 ? 0 : decimals); }

std::string general(double value) { return fmt::format("{:g}", value); }

}  // namespace velmorant::UIFormat
