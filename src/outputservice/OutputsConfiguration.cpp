/*
 * Bounds and tidies stored settings, so that odd values still give an output something to start
 * with.
 */
#include "outputservice/OutputsConfiguration.h"

#include <algorithm>
#include <string_view>

namespace velmorant::OutputsConfiguration {

int64_t outputAudioChannels(int64_t setting, int64_t deviceMaximum) {
    if (setting < 0) return 0;
    // With a maximum of 8, a setting of 16 gives 8; with a maximum of 0, it gives 2.
    const int64_t maximum = deviceMaximum < 3 ? 2 : deviceMaximum;
    return std::min(setting, maximum);
}

std::string ndiSenderName(const std::string& setting) {
    constexpr std::string_view blank = " \t\n\r\v\f";
    const size_t first = setting.find_first_not_of(blank);
    if (first == std::string::npos) return "Velmorant Vazaro";
    const size_t last = setting.find_last_not_of(blank);
    return setting.substr(first, last - first + 1);
}

}  // namespace velmorant::OutputsConfiguration
