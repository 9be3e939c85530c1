/*
 * Decides which playback engines run and on which output device. Four players serve the headphones
 * and share one device, while buses A and B each have a player with a device of its own. The
 * settings say what is wanted, and applied_ records what was actually set; comparing the two
 * avoids touching players needlessly. Changes to that record are published as immutable snapshots.
 * Device changes are posted through the hop to outputsChanged(), which updates the record first
 * and then tells the listeners. After shutdown the applying methods leave the players alone.
 */
#include "audioservice/AudioMonitoringService.h"

#include <string_view>
#include <utility>

#include "audio/AudioDevices.h"
#include "audioservice/AudioMonitoringSettings.h"
#include "diagnostics/AppLog.h"
#include "replay/AudioPlaybackEngine.h"

namespace velmorant {

namespace {

constexpr std::string_view defaultOutputName = "this computer's output";
constexpr AudioBus outputBuses[] = {AudioBus::a, AudioBus::b};

/// Starts the player when it should play and does not run, stops it when it runs and should not.
void playWhen(AudioPlaybackEngine& player, bool plays) {
    // Acts only on a difference, so repeated calls with the same wish neither restart nor
    // interrupt the player.
    if (plays && !player.running()) player.start();
    else if (!plays && player.running()) player.stop();
}

}  // namespace

std::shared_ptr<AudioMonitoringService> AudioMonitoringService::create(Environment environment) {
    return std::shared_ptr<AudioMonitoringService>(new AudioMonitoringService(std::move(environment)));
}

AudioMonitoringService::AudioMonitoringService(Environment environment)
    : environment_(std::move(environment)),
      snapshot_(std::make_shared<const AudioMonitoringSnapshot>()),
      hop_(*environment_.mainExecutor) {
    program_ = makePlayer();
    solo_ = makePlayer();
    previewSolo_ = makePlayer();
    review_ = makePlayer();
    busPlayers_[AudioBus::a] = makePlayer();
    busPlayers_[AudioBus::b] = makePlayer();
    // Without an output directory devices_ stays null: every device then counts as not connected
    // and nothing is observed.
    if (environment_.audioOutputs) devices_ = std::make_shared<AudioDevices>(environment_.audioOutputs);
}

AudioMonitoringService::~AudioMonitoringService() { shutdown(); }

std::shared_ptr<AudioPlaybackEngine> AudioMonitoringService::makePlayer() const {
    if (environment_.makeAudioOutput) return std::make_shared<AudioPlaybackEngine>(environment_.makeAudioOutput());
    return std::make_shared<AudioPlaybackEngine>();
}

const std::shared_ptr<AudioPlaybackEngine>& AudioMonitoringService::headphonePlayer(HeadphonePlayer which) const {
    switch (which) {
        case HeadphonePlayer::program: return program_;
        case HeadphonePlayer::solo: return solo_;
        case HeadphonePlayer::previewSolo: return previewSolo_;
        case HeadphonePlayer::review: return review_;
    }
    return program_;
}

AudioPlaybackEngine* AudioMonitoringService::busPlayer(AudioBus bus) const {
    // Only buses A and B have players, so another bus, such as the master, gives null. The pointer
    // is borrowed; the service keeps ownership.
    const auto found = busPlayers_.find(bus);
    return found == busPlayers_.end() ? nullptr : found->second.get();
}

Connection AudioMonitoringService::connectSnapshot(
    std::function<void(const std::shared_ptr<const AudioMonitoringSnapshot>&)> listener) {
    return snapshots_.connect(std::move(listener));
}

Connection AudioMonitoringService::connectOutputsChanged(std::function<void(bool headphonesMoved)> listener) {
    return outputsChanged_.connect(std::move(listener));
}

bool AudioMonitoringService::outputConnected(const std::string& uid) const {
    return devices_ && devices_->deviceID(uid).has_value();
}

void AudioMonitoringService::observeOutputs() {
    // An existing watch ends the call here, so calling twice does not make each change arrive
    // twice.
    if (shutDown_ || devicesWatch_ || !devices_) return;
    // The task goes through the hop: a change announced after the service is gone or shut
    // down does nothing.
    devicesWatch_ = devices_->observeChanges([this, hop = hop_.handle()] {
        hop.post([this] { outputsChanged(); });
    });
}

bool AudioMonitoringService::applyHeadphoneDevice() {
    if (shutDown_) return false;
    const std::optional<std::string> chosen = environment_.settings->monitorOutputDeviceUID();
    std::optional<AudioDeviceID> chosenDevice;
    if (chosen && devices_) chosenDevice = devices_->deviceID(*chosen);
    // An absent device is applied as no device, which means the default output. The setting itself
    // is left as it is, so the choice can be taken up again when the device returns.
    const std::optional<std::string> wanted = chosenDevice ? chosen : std::nullopt;
    // Compares with what was applied, not with what was chosen: switching from one absent device
    // to another changes nothing. Before the first application there is no record, so even the
    // default output is set once.
    if (applied_.headphoneDevice && *applied_.headphoneDevice == wanted) return false;

    for (const auto& player : {program_, solo_, previewSolo_, review_}) player->setOutputDevice(wanted);
    applied_.headphoneDevice = wanted;

    if (chosen && !chosenDevice) {
        AppLog::shared().warning(LogCategory::audio, [] {
            return "Headphones: the chosen device is not connected; playing on " + std::string(defaultOutputName);
        });
    } else {
        std::optional<std::string> name;
        if (chosenDevice) name = devices_->string(*chosenDevice, AudioDeviceProperty::name);
        AppLog::shared().notice(LogCategory::audio, [&] {
            return "Headphones play on " + (name ? *name : std::string(defaultOutputName));
        });
    }
    publish();
    return true;
}

bool AudioMonitoringService::route(const Listening& listening) {
    // Live Program gives way to any solo or review. Review also silences both solos, but the two
    // solos can play together.
    const bool program = environment_.settings->monitorLive() && !listening.soloInputs && !listening.soloPreview &&
                         !listening.review;
    // The answer is still computed after shutdown, but no player is started, stopped or given a
    // volume.
    if (shutDown_) return program;
    const double volume = environment_.settings->monitorVolume();
    const std::pair<AudioPlaybackEngine*, bool> headphones[] = {
        {program_.get(), program},
        {solo_.get(), listening.soloInputs && !listening.review},
        {previewSolo_.get(), listening.soloPreview && !listening.review},
        {review_.get(), listening.review},
    };
    for (const auto& [player, plays] : headphones) {
        playWhen(*player, plays);
        player->setVolume(volume);
    }
    // A bus player that stopped while its device is there plays again.
    for (const auto& [bus, uid] : applied_.busDevices) {
        // The record holds only buses whose device was set successfully, so a bus with no chosen
        // device is not started here.
        AudioPlaybackEngine* player = busPlayer(bus);
        if (player && !player->running() && outputConnected(uid)) player->start();
    }
    return program;
}

void AudioMonitoringService::applyBusOutputs() {
    if (shutDown_) return;
    const AudioMixerSettings mixer = environment_.settings->audioMixer();
    std::map<AudioBus, std::string>& devices = applied_.busDevices;
    for (AudioBus bus : outputBuses) {
        AudioPlaybackEngine* player = busPlayer(bus);
        const std::optional<std::string>& wanted = (bus == AudioBus::a ? mixer.busA : mixer.busB).deviceUID;
        const auto applied = devices.find(bus);
        // With nothing recorded, only an empty wish counts as the same. With a recorded device, an
        // empty wish or another id counts as a change.
        const bool same = applied == devices.end() ? !wanted : wanted == applied->second;
        if (!same) {
            // The player is stopped and its record dropped before the new device is tried, so a
            // failure leaves neither the old sound nor a stale entry behind.
            if (player->running()) player->stop();
            if (applied != devices.end()) devices.erase(applied);
            if (wanted) {
                if (player->setOutputDevice(*wanted)) {
                    // Recorded only on success. After a failure the wish and the record still
                    // differ, so the next call tries the device again.
                    devices[bus] = *wanted;
                } else {
                    AppLog::shared().warning(LogCategory::audio, [bus] {
                        return std::string(displayName(bus)) + ": its output device is not connected";
                    });
                }
            }
        }
        // The bus's own level is applied in the mix.
        player->setVolume(1.0);
        const auto recorded = devices.find(bus);
        // Requires the wanted device to be the recorded one, so a bus whose device could not be
        // set stays stopped instead of playing elsewhere. An unchanged bus whose player has
        // stopped is started again here.
        playWhen(*player, wanted && recorded != devices.end() && recorded->second == *wanted);
    }
    publish();
}

void AudioMonitoringService::outputsChanged() {
    // A chosen headphone device that went away falls back to the default output; one that came
    // back is taken again.
    const bool headphonesMoved = applyHeadphoneDevice();
    for (AudioBus bus : outputBuses) {
        const auto found = applied_.busDevices.find(bus);
        // The record is tested rather than the setting, so only buses that had a device can lose
        // one.
        if (found == applied_.busDevices.end() || outputConnected(found->second)) continue;
        if (AudioPlaybackEngine* player = busPlayer(bus); player && player->running()) player->stop();
        // Dropping the record makes the next applyBusOutputs() see a difference and set the device
        // again if it has returned.
        applied_.busDevices.erase(found);
        AppLog::shared().warning(LogCategory::audio, [bus] {
            return std::string(displayName(bus)) + ": its output device was disconnected";
        });
    }
    // The headphone step may have published already; this call covers the buses and does nothing
    // if they did not change. It comes before the signal so that listeners find the current
    // snapshot.
    publish();
    outputsChanged_.emit(headphonesMoved);
}

void AudioMonitoringService::publish() {
    // Compares contents rather than pointers, so callers can publish after any step without
    // sending duplicates.
    if (*snapshot_.load() == applied_) return;
    // A fresh constant copy is made for each change, so a reader holding an earlier snapshot does
    // not see it change.
    auto published = std::make_shared<const AudioMonitoringSnapshot>(applied_);
    // Stored before it is emitted, so a listener that reads the current snapshot gets the one it
    // was just handed.
    snapshot_.publish(published);
    snapshots_.emit(published);
}

void AudioMonitoringService::shutdown() {
    if (shutDown_) return;
    // Set first, so the other methods already refuse work while the rest is taken down. It also
    // makes the destructor's call harmless after an explicit shutdown.
    shutDown_ = true;
    // Ending the hop stops device changes that were already posted but have not run, which
    // dropping the watch alone would not do.
    hop_.end();
    devicesWatch_.reset();
    outputsChanged_.disconnectAll();
    snapshots_.disconnectAll();
}

}  // namespace velmorant
