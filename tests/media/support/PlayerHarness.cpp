/*
 * Drives a media player without real time: a step moves the clock, fires the registered ticks on
 * their queues and drains the player, while callbacks and the bus output collect results under
 * mutexes. Tests queue work, step, then read the recordings.
 */
#include "PlayerHarness.h"

#include <cmath>

namespace velmorant::test {

// Destroying the handle stops its timer by marking the shared entry dead. The entry stays listed
// until the next fire(), and the owner must outlive the handle.
struct ManualTicks::TickHandle final : Handle {
    std::shared_ptr<Entry> entry;
    ManualTicks* owner;
    ~TickHandle() override {
        std::lock_guard lock(owner->mutex_);
        entry->alive = false;
    }
};

std::unique_ptr<MediaPlayer::TickDriver::Handle> ManualTicks::start(SerialQueue& queue, std::function<void()> tick) {
    auto entry = std::make_shared<Entry>(Entry{&queue, std::move(tick)});
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    auto handle = std::make_unique<TickHandle>();
    handle->entry = entry;
    handle->owner = this;
    return handle;
}

void ManualTicks::fire() {
    // Ticks run from a copy, with the mutex free, because a tick that starts or stops a timer
    // takes that mutex itself.
    std::vector<std::shared_ptr<Entry>> live;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const auto& e) { return !e->alive; });
        live = entries_;
    }
    for (const auto& entry : live)
        entry->queue->sync([this, entry] {
            bool alive;
            {
                std::lock_guard lock(mutex_);
                // Asked again on the queue: if timer A's tick drops B's handle, B is already in
                // `live` but must not run.
                alive = entry->alive;
            }
            if (alive) entry->tick();
        });
}

int ManualTicks::running() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& e : entries_) n += e->alive ? 1 : 0;
    return n;
}

void RecordingOutput::didOutputFrame(ProgramBus&, const ProgramFrame& frame) {
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
}

void RecordingOutput::didOutputAudio(ProgramBus&, const ProgramAudio& audio) {
    std::lock_guard lock(mutex_);
    audio_.push_back(audio);
}

// Returns a copy, so a test can walk it while more frames are recorded.
std::vector<ProgramFrame> RecordingOutput::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<ProgramAudio> RecordingOutput::audio() const {
    std::lock_guard lock(mutex_);
    return audio_;
}

int64_t RecordingOutput::audioFrames() const {
    std::lock_guard lock(mutex_);
    int64_t n = 0;
    for (const auto& a : audio_) n += a.packet.frameCount;
    return n;
}

void RecordingOutput::clear() {
    std::lock_guard lock(mutex_);
    frames_.clear();
    audio_.clear();
}

PlayerHarness::PlayerHarness(bool isPreview, std::string name) {
    bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, clock);
    bus->switchTo(ProgramSource::media);
    outputConnection = bus->connect(output);
    MediaPlayer::Options options;
    options.clock = &clock;
    options.ticks = ticks;
    player = MediaPlayer::create(
        bus, std::move(name), isPreview,
        [this] {
            // The player gets a function, not a map, so assets added after construction are found
            // by its later calls.
            std::lock_guard lock(assetsMutex);
            return assets;
        },
        options);
    statusConnection = player->connectStatusChange([this](const MediaPlayerStatus& s) {
        std::lock_guard lock(eventsMutex);
        statuses.push_back(s);
    });
    endedConnection = player->connectPlaylistEnded([this](const Uuid& id) {
        std::lock_guard lock(eventsMutex);
        ended.push_back(id);
    });
}

PlayerHarness::~PlayerHarness() {
    // The callbacks use eventsMutex and the vectors, which are declared after the player and so
    // destroyed before it. Shutdown and disconnection therefore come first.
    player->shutdown();
    statusConnection.disconnect();
    endedConnection.disconnect();
}

void PlayerHarness::step(int n) {
    for (int i = 0; i < n; ++i) {
        // Work already queued runs at the old time, then the clock moves before the tick so that
        // the tick sees the new time.
        player->drain();
        clock.advance(1'000'000'000 / MediaPlayer::ticksPerSecond);
        ticks->fire();
        player->drain();
    }
}

// Rounds because a product can fall just short: at 100 ticks a second, 0.29 s gives 28.999…, which
// truncation would make 28 steps.
void PlayerHarness::run(double seconds) { step(int(std::lround(seconds * MediaPlayer::ticksPerSecond))); }

void PlayerHarness::addAsset(const MediaAsset& asset) {
    std::lock_guard lock(assetsMutex);
    assets[asset.id] = asset;
}

void PlayerHarness::removeAsset(const Uuid& id) {
    std::lock_guard lock(assetsMutex);
    assets.erase(id);
}

int PlayerHarness::statusCount() {
    // Drains before locking, since a callback run meanwhile may need eventsMutex.
    player->drain();
    std::lock_guard lock(eventsMutex);
    return int(statuses.size());
}

int PlayerHarness::endedCount() {
    player->drain();
    std::lock_guard lock(eventsMutex);
    return int(ended.size());
}

}  // namespace velmorant::test
