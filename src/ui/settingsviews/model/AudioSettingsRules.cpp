#include "ui/settingsviews/model/AudioSettingsRules.h"

namespace velmorant {

std::vector<AudioSettingsRules::BusOption> AudioSettingsRules::busOptions(const std::optional<std::string>& storedUID,
                                                                          const std::vector<AudioDevices::Output>& outputs,
                                                                          bool storedConnected) {
    std::vector<BusOption> options{{QStringLiteral("No output"), std::string()}};
    for (const AudioDevices::Output& output : outputs) options.push_back({QString::fromStdString(output.name), output.uid});
    // A chosen device that is unplugged stays chosen, named for what it is now.
    if (storedUID && !storedConnected) options.push_back({QStringLiteral("Not connected"), *storedUID});
    return options;
}

}  // namespace velmorant
