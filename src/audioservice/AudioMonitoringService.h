#pragma once
// What the operator hears: the four headphone players (Program, the soloed inputs, the media
// preview, the review), the players of the mixer's buses A and B, the device the headphones
// play on and the watch on the sound output devices. The owner says which of the other
// domains' sounds is listened to; the service starts and stops the players, sets their volume
// and devices, and follows the output devices as they come and go.
//
// Main thread, except `snapshot()`, which any thread may read, and the players' `enqueue`,
// which the sound's producers call from their own threads.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "audio/AudioBus.h"
#include "base/Connection.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "audioservice/AudioMonitoringSnapshot.h"

namespace velmorant {

class AudioDevices;
class AudioMonitoringSettings;
class AudioOutput;
class AudioOutputDirectory;
class AudioPlaybackEngine;
class MainExecutor;

class AudioMonitoringService final {
public:
    struct Environment {
        /// Where the device list's changes are brought; outlives the service.
        MainExecutor* mainExecutor = nullptr;
        /// The system's sound output devices; none where there is no such list.
        std::shared_ptr<AudioOutputDirectory> audioOutputs;
        /// Makes the sound output of each player; without it each plays into a null output.
        std::function<std::unique_ptr<AudioOutput>()> makeAudioOutput;
        /// What the players are set from; outlives the service.
        AudioMonitoringSettings* settings = nullptr;
    };

    enum class HeadphonePlayer { program, solo, previewSolo, review };

    /// What is listened to besides Program; at most one plays, the review first.
    struct Listening {
        bool soloInputs = false;
        bool soloPreview = false;
        bool review = false;
    };

    /// Makes the players; plays nothing and watches nothing yet.
    static std::shared_ptr<AudioMonitoringService> create(Environment environment);
    ~AudioMonitoringService();
    AudioMonitoringService(const AudioMonitoringService&) = delete;
    AudioMonitoringService& operator=(const AudioMonitoringService&) = delete;

    /// Never null, for the life of the service.
    const std::shared_ptr<AudioPlaybackEngine>& headphonePlayer(HeadphonePlayer which) const;
    /// The player of bus A or B; none for the master bus.
    AudioPlaybackEngine* busPlayer(AudioBus bus) const;
    const std::map<AudioBus, std::shared_ptr<AudioPlaybackEngine>>& busPlayers() const { return busPlayers_; }

    /// Where the sound plays now; never null.
    std::shared_ptr<const AudioMonitoringSnapshot> snapshot() const { return snapshot_.load(); }
    /// `listener` hears each snapshot that differs from the one before.
    [[nodiscard]] Connection connectSnapshot(std::function<void(const std::shared_ptr<const AudioMonitoringSnapshot>&)> listener);
    /// `listener` hears, on the main thread, each change of the output devices once the
    /// service followed it: `headphonesMoved` tells whether the headphone device changed.
    [[nodiscard]] Connection connectOutputsChanged(std::function<void(bool headphonesMoved)> listener);

    /// Starts watching the sound output devices once; later calls do nothing.
    void observeOutputs();
    /// Gives the headphone players the chosen device, or the system's default while it is not
    /// connected; false (and nothing done) when they already play there.
    bool applyHeadphoneDevice();
    /// Plays the headphone player of what is listened to at the chosen volume and stops the
    /// others; a bus player that stopped while its device is there plays again. Whether
    /// Program is what the headphones play.
    bool route(const Listening& listening);
    /// Puts each bus player on its bus's chosen device and plays it there; a bus with no
    /// device, or whose device is not connected, plays nowhere.
    void applyBusOutputs();

    /// Whether a sound output device with this unique id is connected (asks the system).
    bool outputConnected(const std::string& uid) const;

    /// Ends the device watch and the listeners and refuses further work; changes of the
    /// devices on their way are then ignored. Idempotent; main thread.
    void shutdown();

private:
    explicit AudioMonitoringService(Environment environment);
    std::shared_ptr<AudioPlaybackEngine> makePlayer() const;
    void outputsChanged();
    void publish();

    Environment environment_;
    std::shared_ptr<AudioDevices> devices_;
    std::shared_ptr<AudioPlaybackEngine> program_, solo_, previewSolo_, review_;
    std::map<AudioBus, std::shared_ptr<AudioPlaybackEngine>> busPlayers_;
    AudioMonitoringSnapshot applied_;
    Snapshot<AudioMonitoringSnapshot> snapshot_;
    Signal<const std::shared_ptr<const AudioMonitoringSnapshot>&> snapshots_;
    Signal<bool> outputsChanged_;
    bool shutDown_ = false;
    /// How the device watch's changes reach the main thread; ends at shutdown.
    MainHop hop_;
    // Last: it ends first, before the state its task touches.
    std::optional<Connection> devicesWatch_;
};

}  // namespace velmorant
