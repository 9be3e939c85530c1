#pragma once
// Puts the Streaming, Media, Audio, Keyboard, Appearance and Diagnostics pages into the settings
// window. The Audio page lists `soundOutputs` (none: no devices).
#include <memory>

namespace velmorant {

class AudioDevices;

void registerMoreSettingsPages(std::shared_ptr<const AudioDevices> soundOutputs);

}  // namespace velmorant
