// The switcher's media inputs: their devices, kept per source, following the stored options; the
// cue and position of the media input on Preview and of the one that is live; play or pause,
// seek, and cueing an item with a time limit on its first picture. And the NDI tally of the
// inputs received.
#include <algorithm>
#include <atomic>

#include "base/MainScheduler.h"
#include "capture/CaptureDevice.h"
#include "media/MediaInputDevice.h"
#include "media/MediaPlayer.h"
#include "program/SwitcherInputSetting.h"
#include "switcherservice/MediaInputSources.h"
#include "switcherservice/NDITally.h"
#include "switcherservice/SwitcherService.h"
#include "switcherservice/SwitcherSettings.h"

namespace velmorant {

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

MediaInputOptions SwitcherService::storedMediaInputOptions(const Uuid& sourceID) const {
    return velmorant::storedMediaInputOptions(environment_.settings->mediaInputOptions(), sourceID);
}

std::shared_ptr<MediaInputDevice> SwitcherService::mediaInputDevice(const SwitcherInputSetting& setting) {
    const auto sourceID = mediaSourceID(setting.deviceID);
    if (!sourceID || !mediaSources_) return nullptr;
    const MediaInputOptions options = storedMediaInputOptions(*sourceID);
    auto playlist = mediaSourcePlaylist(*sourceID, *mediaSources_, options);
    if (!playlist) return nullptr;
    if (const auto found = mediaInputDevices_.find(*sourceID); found != mediaInputDevices_.end()) {
        // A later build brings the kept device up to date; its name stays.
        found->second->setPlaylist(std::move(*playlist));
        found->second->setAutoPlay(options.autoPlay);
        return found->second;
    }
    auto device = mediaSources_->makeDevice(*sourceID, setting.name, std::move(*playlist));
    if (!device) return nullptr;
    device->setAutoPlay(options.autoPlay);
    mediaInputDevices_.emplace(*sourceID, device);
    return device;
}

void SwitcherService::mediaInputOptionsChanged(const Uuid& sourceID) {
    const auto found = mediaInputDevices_.find(sourceID);
    if (found == mediaInputDevices_.end()) return;
    MediaInputDevice& device = *found->second;
    const MediaInputOptions options = storedMediaInputOptions(sourceID);
    device.setAutoPlay(options.autoPlay);
    const bool loops = mediaSources_ ? mediaSourceLoops(sourceID, *mediaSources_, options)
                                     : options.loops.value_or(false);
    MediaPlaylist playlist = device.playlist();
    playlist.loopAll = loops;
    device.setPlaylist(std::move(playlist));
    device.player()->setLoopAll(loops);
}

MediaInputDevice* SwitcherService::mediaDevice(const Uuid& inputID) {
    return mediaDeviceIn(environment_.settings->shownSwitcher(), inputID);
}

MediaInputDevice* SwitcherService::mediaDeviceIn(const SwitcherState& shown, const Uuid& inputID) const {
    const auto input = std::find_if(shown.inputs.begin(), shown.inputs.end(),
                                    [&](const SwitcherInputState& candidate) { return candidate.id == inputID; });
    if (input == shown.inputs.end()) return nullptr;
    const std::optional<Uuid> sourceID = mediaSourceID(input->deviceID);
    if (!sourceID) return nullptr;
    const auto found = mediaInputDevices_.find(*sourceID);
    return found == mediaInputDevices_.end() ? nullptr : found->second.get();
}

std::pair<std::optional<SwitcherMediaCue>, double> SwitcherService::mediaCueNow() {
    const SwitcherState shown = environment_.settings->shownSwitcher();
    MediaInputDevice* device = shown.previewID ? mediaDeviceIn(shown, *shown.previewID) : nullptr;
    return mediaCueOf(shown, shown.previewID, device, false);
}

std::pair<std::optional<SwitcherMediaCue>, double> SwitcherService::liveMediaCueNow() {
    const SwitcherState shown = environment_.settings->shownSwitcher();
    MediaInputDevice* device = shown.liveID ? mediaDeviceIn(shown, *shown.liveID) : nullptr;
    return mediaCueOf(shown, shown.liveID, device, true);
}

void SwitcherService::mediaTogglePlay(const Uuid& inputID) {
    MediaInputDevice* device = mediaDevice(inputID);
    if (!device || !device->isCapturing()) return;
    MediaPlayer& player = *device->player();
    if (player.status().isPlaying)
        player.pause();
    else
        player.play();
}

void SwitcherService::mediaSeek(const Uuid& inputID, double to) {
    MediaInputDevice* device = mediaDevice(inputID);
    if (!device || !device->isCapturing()) return;
    device->player()->seek(to >= 0 ? to : 0);
}

void SwitcherService::stopCueAnswers() { answersCues_ = false; }

void SwitcherService::mediaCue(const Uuid& inputID, int item, double at, bool playing, double timeout,
                               std::function<void(bool)> completion) {
    MediaInputDevice* device = mediaDevice(inputID);
    if (!device || !device->isCapturing()) {
        if (completion) environment_.mainExecutor->post([completion = std::move(completion)] { completion(false); });
        return;
    }
    // Whichever of the first picture and the time limit comes first answers; the other finds
    // the answer given. Both answer on the main thread, and only while the service answers.
    struct Waiting {
        std::atomic<bool> claimed{false};
        std::function<void(bool)> completion;
    };
    auto waiting = std::make_shared<Waiting>();
    waiting->completion = std::move(completion);
    const uint64_t number = nextCue_++;
    auto resume = [this, waiting, number](bool value) {
        if (!answersCues_ || waiting->claimed.exchange(true)) return;
        // The time limit's handle is let go later, never while it fires.
        hop_.post([this, number] { cueLimits_.erase(number); });
        if (waiting->completion) waiting->completion(value);
    };
    device->player()->cue(device->playlist(), item, at >= 0 ? at : 0, playing, true,
                          [hop = hop_.handle(), resume] { hop.post([resume] { resume(true); }); });
    // The limits are the service's own: they go, and stop firing, with it.
    cueLimits_[number] = environment_.scheduler->after(timeout, [resume] { resume(false); });
}

void SwitcherService::applyTally(const std::vector<std::shared_ptr<CaptureDevice>>& devices, ProgramSource source,
                                 const std::optional<CaptureDeviceID>& recorded) const {
    NDITally::apply(devices, environment_.settings->shownSwitcher(), source, recorded);
}

}  // namespace velmorant
