// The transport of the switcher's media inputs: the device behind an input, the cue and position
// of the media input on Preview and of the one that is live, play or pause, seek, and cueing an
// item with a time limit on its first picture. Main thread.
#include <atomic>

#include "app/AppState.h"
#include "base/MainScheduler.h"
#include "engine/EngineCoordinator.h"
#include "engine/MediaInputSources.h"
#include "media/MediaInputDevice.h"
#include "media/MediaPlayer.h"

namespace velmorant {

MediaInputDevice* EngineCoordinator::switcherMediaDevice(const Uuid& inputID) {
    const auto& inputs = state_.switcher().inputs;
    const auto input = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const SwitcherInputState& candidate) { return candidate.id == inputID; });
    if (input == inputs.end()) return nullptr;
    const std::optional<Uuid> sourceID = mediaSourceID(input->deviceID);
    if (!sourceID) return nullptr;
    const auto& devices = switcherSide_.mediaInputDevices;
    const auto found = devices.find(*sourceID);
    return found == devices.end() ? nullptr : found->second.get();
}

namespace {

using CueReport = std::pair<std::optional<SwitcherMediaCue>, double>;

CueReport mediaCueOf(const SwitcherState& switcher, const std::optional<Uuid>& inputID, MediaInputDevice* device,
                     bool live) {
    if (!inputID || !device || !device->isCapturing()) return {std::nullopt, 0};
    const auto input = std::find_if(switcher.inputs.begin(), switcher.inputs.end(),
                                    [&](const SwitcherInputState& candidate) { return candidate.id == *inputID; });
    if (input == switcher.inputs.end()) return {std::nullopt, 0};
    const auto [status, position] = device->player()->statusAndSeconds();
    // A still live on the switcher has no transport.
    if (live && status.isImage) return {std::nullopt, 0};
    return {SwitcherMediaCue{*inputID, input->name, status.isPlaying, status.duration, status.isImage}, position};
}

}  // namespace

std::pair<std::optional<SwitcherMediaCue>, double> EngineCoordinator::switcherMediaCueNow() {
    const SwitcherState switcher = state_.switcher();
    MediaInputDevice* device = switcher.previewID ? switcherMediaDevice(*switcher.previewID) : nullptr;
    return mediaCueOf(switcher, switcher.previewID, device, false);
}

std::pair<std::optional<SwitcherMediaCue>, double> EngineCoordinator::switcherLiveMediaCueNow() {
    const SwitcherState switcher = state_.switcher();
    MediaInputDevice* device = switcher.liveID ? switcherMediaDevice(*switcher.liveID) : nullptr;
    return mediaCueOf(switcher, switcher.liveID, device, true);
}

void EngineCoordinator::switcherMediaTogglePlay(const Uuid& inputID) {
    MediaInputDevice* device = switcherMediaDevice(inputID);
    if (!device || !device->isCapturing()) return;
    MediaPlayer& player = *device->player();
    if (player.status().isPlaying)
        player.pause();
    else
        player.play();
}

void EngineCoordinator::switcherMediaSeek(const Uuid& inputID, double to) {
    MediaInputDevice* device = switcherMediaDevice(inputID);
    if (!device || !device->isCapturing()) return;
    // Negative and not-a-number times go to the start.
    device->player()->seek(to >= 0 ? to : 0);
}

void EngineCoordinator::switcherMediaCue(const Uuid& inputID, int item, double at, bool playing, double timeout,
                                         std::function<void(bool)> completion) {
    MediaInputDevice* device = switcherMediaDevice(inputID);
    if (!device || !device->isCapturing()) {
        if (completion) environment_.mainExecutor->post([completion = std::move(completion)] { completion(false); });
        return;
    }
    // Whichever of the first picture and the time limit comes first answers; the other finds
    // the answer given. Both answer on the main thread.
    struct Waiting {
        std::atomic<bool> claimed{false};
        std::function<void(bool)> completion;
    };
    auto waiting = std::make_shared<Waiting>();
    waiting->completion = std::move(completion);
    const uint64_t number = mediaProgram_.nextCue++;
    auto hop = mainHop();
    auto resume = [waiting, number, hop](EngineCoordinator& self, bool value) {
        if (waiting->claimed.exchange(true)) return;
        // The time limit's handle is let go later, never while it fires.
        hop([number](EngineCoordinator& later) { later.mediaProgram_.cueLimits.erase(number); });
        if (waiting->completion) waiting->completion(value);
    };
    if (device->isCapturing()) {
        device->player()->cue(device->playlist(), item, at >= 0 ? at : 0, playing, true, [hop, resume] {
            hop([resume](EngineCoordinator& self) { resume(self, true); });
        });
    }
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    mediaProgram_.cueLimits[number] = environment_.scheduler->after(timeout, [alive, resume] {
        if (auto self = alive.lock(); self && !(*self)->shutDown_) resume(**self, false);
    });
}

}  // namespace velmorant
