#pragma once
// The small rules by which the outputs service turns stored settings into what an output is
// started with. Pure functions.
#include <cstdint>
#include <string>

namespace velmorant::OutputsConfiguration {

/// Sound channels of the hardware Program output: none for a negative setting, else the
/// setting within the device's maximum, where a maximum below 3 counts as 2.
int64_t outputAudioChannels(int64_t setting, int64_t deviceMaximum);
/// The NDI sender's name: the setting trimmed of white space and line breaks at both ends,
/// "Velmorant Vazaro" when nothing is left.
std::string ndiSenderName(const std::string& setting);

}  // namespace velmorant::OutputsConfiguration
