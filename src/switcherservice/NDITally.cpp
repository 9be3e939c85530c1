/*
 * Tells NDI devices whether their picture is on Program or Preview. The device list is narrowed to
 * capturing NDI devices, then each one's id is matched against the switcher's inputs and the pair
 * is handed over. It all follows from the arguments, so it has to run again when one of them
 * changes.
 */
#include "switcherservice/NDITally.h"

#include <algorithm>

namespace velmorant {

bool NDITally::programShowsInputs(ProgramSource source) {
    return source == ProgramSource::live || source == ProgramSource::editedDelay;
}

NDICaptureDevice::Tally NDITally::tally(const SwitcherState& switcher, ProgramSource source,
                                        const std::optional<CaptureDeviceID>& recorded,
                                        const CaptureDeviceID& device) {
    NDICaptureDevice::Tally tally;
    const auto input = std::find_if(switcher.inputs.begin(), switcher.inputs.end(),
                                    [&](const SwitcherInputState& candidate) { return candidate.deviceID == device; });
    bool live = false;
    if (input != switcher.inputs.end()) {
        live = switcher.liveID == input->id;
        tally.onPreview = switcher.previewID == input->id;
    } else {
        // An empty `recorded` equals no device, so the result is then false.
        live = recorded == device;
    }
    // With replay on Program, a device that is both Live and in Preview gets program false,
    // preview true.
    tally.onProgram = live && programShowsInputs(source);
    return tally;
}

void NDITally::apply(const std::vector<std::shared_ptr<CaptureDevice>>& devices, const SwitcherState& switcher,
                     ProgramSource source, const std::optional<CaptureDeviceID>& recorded) {
    for (const std::shared_ptr<CaptureDevice>& device : devices) {
        auto* ndi = dynamic_cast<NDICaptureDevice*>(device.get());
        if (!ndi || !ndi->isCapturing()) continue;
        ndi->setTally(tally(switcher, source, recorded, ndi->info().id));
    }
}

}  // namespace velmorant
