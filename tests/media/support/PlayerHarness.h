#pragma once
// A media player on a real ProgramBus, driven by hand: a test clock, ticks fired by the test,
// a recording bus output, and an asset dictionary the test fills.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/HostTime.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "program/ProgramOutput.h"

namespace velmorant::test {

/// Ticks fired by the test, each on the player's queue.
class ManualTicks final : public MediaPlayer::TickDriver {
public:
    std::unique_ptr<Handle> start(SerialQueue& queue, std::function<void()> tick) override;
    /// Runs one tick of every running timer and waits for it.
    void fire();
    /// Timers started and not yet stopped.
    int running() const;

private:
    struct Entry {
        SerialQueue* queue;
        std::function<void()> tick;
        bool alive = true;
    };
    struct TickHandle;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

/// Everything the bus passes on.
class RecordingOutput final : public ProgramOutput {
public:
    void didOutputFrame(ProgramBus&, const ProgramFrame& frame) override;
    void didOutputAudio(ProgramBus&, const ProgramAudio& audio) override;
    void didSwitchTo(ProgramBus&, ProgramSource) override {}
    void programBusAudioDiscontinuity(ProgramBus&) override {}
    std::vector<ProgramFrame> frames() const;
    std::vector<ProgramAudio> audio() const;
    int64_t audioFrames() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<ProgramFrame> frames_;
    std::vector<ProgramAudio> audio_;
};

struct PlayerHarness {
    explicit PlayerHarness(bool isPreview = false, std::string name = "Media");
    ~PlayerHarness();
    /// Advances the clock by one tick period, fires the tick and runs what it queued.
    void step(int ticks = 1);
    /// Steps for `seconds` of clock time.
    void run(double seconds);
    void addAsset(const MediaAsset& asset);
    void removeAsset(const Uuid& id);
    MediaPlayerStatus status() { player->drain(); return player->status(); }

    TestHostClock clock;
    std::shared_ptr<ManualTicks> ticks = std::make_shared<ManualTicks>();
    std::shared_ptr<ProgramBus> bus;
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
    Connection outputConnection;
    std::mutex assetsMutex;
    std::map<Uuid, MediaAsset> assets;
    std::shared_ptr<MediaPlayer> player;
    std::mutex eventsMutex;
    std::vector<MediaPlayerStatus> statuses;
    std::vector<Uuid> ended;
    Connection statusConnection, endedConnection;
    int statusCount();
    int endedCount();
};

}  // namespace velmorant::test
