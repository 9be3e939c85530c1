#pragma once
// Puts the Streaming, Media, Audio, Keyboard, Appearance, Diagnostics and Updates pages into the
// settings window. The Audio page lists `soundOutputs` (none: no devices).
#include <memory>

namespace velmorant {

class AudioDevices;

void registerMoreSettingsPages(std::shared_ptr<const AudioDevices> soundOutputs);
/// Every page of the settings window: these, the show's pages and the outputs' pages.
void registerSettingsPages(std::shared_ptr<const AudioDevices> soundOutputs);

}  // namespace velmorant
