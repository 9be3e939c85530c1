/*
 * Models cards in memory: a test drives a card's state, and card objects opened through the
 * backend act on that same state. Pushed frames raise a channel's pending count and wake waiters;
 * each transfer takes one frame and fills the caller's buffers with a pattern computed from the
 * frame's index. The card's mutex guards its changing state, and the backend's mutex guards the
 * card list. Where both are needed, the backend's is taken first; keep that order to avoid a
 * deadlock.
 */
#include "devices/aja/SimulatedAjaBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace velmorant::aja {

// Frames count even while the ring is stopped, and a later start does not clear them.
void SimulatedAjaCardState::pushFrames(uint32_t channel, int count) {
    {
        std::lock_guard lock(mutex_);
        rings_[channel].pending += count;
    }
    // Wakes all waiters because the channels share one condition variable; each then checks its
    // own ring.
    wake_.notify_all();
}

// Wakes nobody: the new format shows at the next `inputVideoFormat` call. Setting `noVideoFormat`
// models a lost signal.
void SimulatedAjaCardState::setInputFormat(uint32_t source, uint32_t format) {
    std::lock_guard lock(mutex_);
    inputFormats_[source] = format;
}

void SimulatedAjaCardState::addDroppedFrames(uint32_t channel, uint64_t count) {
    std::lock_guard lock(mutex_);
    rings_[channel].dropped += count;
}

// Replaces what is left of an earlier count instead of adding to it.
void SimulatedAjaCardState::failNextTransfers(int count) {
    std::lock_guard lock(mutex_);
    failTransfers_ = count;
}

// Overrides the byte count that transfers report; none brings the real count back.
void SimulatedAjaCardState::setAudioBytesAnswer(std::optional<size_t> bytes) {
    std::lock_guard lock(mutex_);
    audioBytes_ = bytes;
}

// Makes later acquisitions fail as if another program held the card. A stream already acquired
// stays acquired.
void SimulatedAjaCardState::setStreamInUse(bool inUse) {
    std::lock_guard lock(mutex_);
    streamInUse_ = inUse;
}

void SimulatedAjaCardState::setUnplugged(bool unplugged) {
    {
        std::lock_guard lock(mutex_);
        unplugged_ = unplugged;
    }
    // Ends waits at once, so a capture loop learns of the removal without sitting out the timeout.
    wake_.notify_all();
}

int SimulatedAjaCardState::taskMode() const {
    std::lock_guard lock(mutex_);
    return taskMode_;
}
bool SimulatedAjaCardState::streamAcquired() const {
    std::lock_guard lock(mutex_);
    return acquired_;
}
std::vector<std::pair<uint32_t, int32_t>> SimulatedAjaCardState::releases() const {
    std::lock_guard lock(mutex_);
    return releases_;
}
int SimulatedAjaCardState::autoCirculateStarts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}
int SimulatedAjaCardState::transfers() const {
    std::lock_guard lock(mutex_);
    return transfers_;
}
int SimulatedAjaCardState::pending(uint32_t channel) const {
    std::lock_guard lock(mutex_);
    // Looks the ring up without creating it, as `[]` would; an unused channel reads as 0.
    auto it = rings_.find(channel);
    return it == rings_.end() ? 0 : it->second.pending;
}
bool SimulatedAjaCardState::ringRunning(uint32_t channel) const {
    std::lock_guard lock(mutex_);
    auto it = rings_.find(channel);
    return it != rings_.end() && it->second.running;
}
int64_t SimulatedAjaCardState::formatReads() const {
    std::lock_guard lock(mutex_);
    return formatReads_;
}
int64_t SimulatedAjaCardState::statusReads() const {
    std::lock_guard lock(mutex_);
    return statusReads_;
}
int64_t SimulatedAjaCardState::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

/// An open object of a simulated card.
class SimulatedAjaCard final : public AjaCard {
public:
    // Several open objects can share one state, so a stream acquired or a ring started through one
    // is seen by the others.
    SimulatedAjaCard(std::shared_ptr<SimulatedAjaCardState> state, uint32_t index)
        : state_(std::move(state)), index_(index) {}

    bool isOpen() const override { return !gone(); }
    std::optional<std::string> serialNumber() const override {
        if (state_->spec.serial.empty()) return std::nullopt;
        return state_->spec.serial;
    }
    std::string displayName() const override { return state_->spec.model; }
    uint32_t indexNumber() const override { return index_; }
    std::string deviceIDText() const override { return state_->spec.model; }

    bool isDeviceReady() override { return state_->spec.ready && !gone(); }
    bool canDoCapture() const override { return state_->spec.canCapture; }
    bool canDoMultiFormat() const override { return state_->spec.multiFormat; }
    int numFrameStores() const override { return state_->spec.frameStores; }
    int numAudioSystems() const override { return state_->spec.audioSystems; }
    int maxAudioChannels() const override { return state_->spec.maxAudioChannels; }
    std::vector<uint32_t> supportedVideoFormats() const override { return state_->spec.videoFormats; }
    std::vector<uint32_t> supportedPixelFormats() const override { return state_->spec.pixelFormats; }
    std::vector<uint32_t> supportedInputSources() const override { return state_->spec.inputSources; }
    bool hasBiDirectionalSDI() const override { return state_->spec.biDirectionalSDI; }

    void setMultiFormatMode(bool) override {}
    bool acquireStream(uint32_t, int32_t) override {
        std::lock_guard lock(state_->mutex_);
        // The second test refuses a repeated acquisition too, even by the same tag and process.
        if (state_->streamInUse_ || state_->acquired_) return false;
        state_->acquired_ = true;
        return true;
    }
    // Frees the stream whoever holds it and records each call, so a test can check the tag and
    // process id.
    void releaseStream(uint32_t tag, int32_t pid) override {
        std::lock_guard lock(state_->mutex_);
        state_->acquired_ = false;
        state_->releases_.emplace_back(tag, pid);
    }
    int taskMode() override {
        std::lock_guard lock(state_->mutex_);
        return state_->taskMode_;
    }
    void setTaskMode(int mode) override {
        std::lock_guard lock(state_->mutex_);
        state_->taskMode_ = mode;
    }

    bool setVideoFormat(uint32_t format, uint32_t channel) override {
        std::lock_guard lock(state_->mutex_);
        state_->rings_[channel].format = format;
        return true;
    }
    void setVANCModeOff(uint32_t) override {}
    bool setFrameBufferFormat(uint32_t channel, uint32_t pixelFormat) override {
        std::lock_guard lock(state_->mutex_);
        state_->rings_[channel].pixelFormat = pixelFormat;
        return true;
    }
    int hdmiInputColor(uint32_t) override { return hdmiColorYCbCr; }
    bool connect(uint32_t, uint32_t) override { return true; }
    void setupAudioSystem(uint32_t, uint32_t, int) override {}

    // Checks only that the card is present; pending frames and counters stay as they are.
    bool autoCirculateInitForInput(uint32_t, int, uint32_t, uint32_t) override { return !gone(); }
    bool autoCirculateStart(uint32_t channel) override {
        std::lock_guard lock(state_->mutex_);
        // Reads the flag directly because `gone()` would lock the same mutex again.
        if (state_->unplugged_) return false;
        auto& ring = state_->rings_[channel];
        ring.running = true;
        ++state_->starts_;
        return true;
    }
    void autoCirculateStop(uint32_t channel) override {
        std::lock_guard lock(state_->mutex_);
        state_->rings_[channel].running = false;
    }
    AutoCirculateStatus autoCirculateStatus(uint32_t channel) override {
        std::lock_guard lock(state_->mutex_);
        const auto& ring = state_->rings_[channel];
        ++state_->statusReads_;
        AutoCirculateStatus status;
        // Unplugging turns the state to 0 but leaves `ring.running` set, so the level below still
        // counts. With 3 frames pending it is 4; a level of 1 means nothing is ready to transfer.
        status.state = ring.running && !state_->unplugged_ ? autoCirculateRunning : 0;
        // The frame being captured counts too.
        status.bufferLevel = ring.running ? ring.pending + 1 : 0;
        status.droppedFrames = ring.dropped;
        return status;
    }
    bool autoCirculateTransfer(uint32_t channel, AutoCirculateTransfer& transfer) override {
        std::unique_lock lock(state_->mutex_);
        auto& ring = state_->rings_[channel];
        if (state_->unplugged_ || !ring.running || ring.pending <= 0) return false;
        // The frame is used up before the failure test: a forced failure loses it and still counts
        // as a transfer. `sent` does not advance, so the next good frame takes the following index
        // without a gap.
        --ring.pending;
        ++state_->transfers_;
        if (state_->failTransfers_ > 0) {
            --state_->failTransfers_;
            return false;
        }
        const int64_t index = ring.sent++;
        const int channels = state_->spec.maxAudioChannels;
        const std::optional<size_t> audioAnswer = state_->audioBytes_;
        // Everything needed from the locked state has been copied, so the large buffers are filled
        // without blocking pushes and status reads. `ring` must not be used below this point.
        lock.unlock();
        // The test pattern: each frame one grey level, 8- or 10-bit as the frame store holds.
        if (transfer.video && transfer.videoBytes) std::memset(transfer.video, int(0x40 + index % 0x80), transfer.videoBytes);
        transfer.frameTimeStamp = index * 166'833;
        transfer.audioBytesTransferred = 0;
        if (transfer.audio && channels > 0) {
            // 1602 or 1601 sample frames per picture, as 48 kHz at 29.97 gives.
            const size_t frames = index % 5 == 0 ? 1602 : 1601;
            const size_t wanted = frames * size_t(channels) * 4;
            // A short buffer cuts the audio off instead of being overrun. With 16 channels, 1601
            // sample frames want 102,464 bytes.
            const size_t written = std::min(wanted, transfer.audioBytes);
            auto* samples = reinterpret_cast<int32_t*>(transfer.audio);
            // Each sample names its own place, the sample frame above the low 8 bits and the
            // channel in them. With 16 channels, s = 35 is frame 2, channel 3, so 2 * 256 + 3 =
            // 515.
            for (size_t s = 0; s < written / 4; ++s)
                samples[s] = int32_t((int64_t(s / size_t(channels)) << 8) | int64_t(s % size_t(channels)));
            // The override changes only the reported count; the samples written stay the same.
            transfer.audioBytesTransferred = audioAnswer ? *audioAnswer : written;
        }
        return true;
    }

    void enableChannel(uint32_t) override {}
    void enableInputInterrupt(uint32_t) override {}
    bool subscribeInputVerticalEvent(uint32_t) override { return true; }
    void unsubscribeInputVerticalEvent(uint32_t) override {}
    // Returns at once when a frame is already pending, and false after 2 ms without one.
    // Unplugging gives true as well, so true does not promise a frame. The interrupt count is
    // ignored.
    bool waitForInputVerticalInterrupt(uint32_t channel, int) override {
        std::unique_lock lock(state_->mutex_);
        return state_->wake_.wait_for(lock, std::chrono::milliseconds(2), [&] {
            return state_->rings_[channel].pending > 0 || state_->unplugged_;
        });
    }
    uint32_t inputVideoFormat(uint32_t source) override {
        std::lock_guard lock(state_->mutex_);
        // Counted before the unplugged test, so reads of a removed card are included.
        ++state_->formatReads_;
        if (state_->unplugged_) return noVideoFormat;
        auto it = state_->inputFormats_.find(source);
        return it == state_->inputFormats_.end() ? noVideoFormat : it->second;
    }
    void setSDITransmitEnable(uint32_t, bool) override {}

private:
    // Takes the card's mutex, so it must not be called while that is held.
    bool gone() const {
        std::lock_guard lock(state_->mutex_);
        return state_->unplugged_;
    }
    // Shared ownership keeps the state valid for open cards after `removeCard` drops it from the
    // list.
    std::shared_ptr<SimulatedAjaCardState> state_;
    uint32_t index_;
};

// The returned state is the test's handle for driving the card. Cards are enumerated in the order
// they were added.
std::shared_ptr<SimulatedAjaCardState> SimulatedAjaBackend::addCard(SimulatedCardSpec spec) {
    auto state = std::make_shared<SimulatedAjaCardState>(std::move(spec));
    std::lock_guard lock(mutex_);
    cards_.push_back(state);
    return state;
}

// Removes the first card with this serial; an unknown serial does nothing. Later cards move down
// one index, while objects already open keep their old number.
void SimulatedAjaBackend::removeCard(const std::string& serial) {
    std::lock_guard lock(mutex_);
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        if ((*it)->spec.serial == serial) {
            (*it)->setUnplugged(true);
            cards_.erase(it);
            // Leaves at once, because the erase has invalidated `it`.
            return;
        }
}

void SimulatedAjaBackend::setHardwarePresent(bool present) {
    std::lock_guard lock(mutex_);
    present_ = present;
}

// While set, this one descriptor answers for every format and pixel format; none returns to the
// table.
void SimulatedAjaBackend::setDescriptorAnswer(std::optional<FormatDescriptor> descriptor) {
    std::lock_guard lock(mutex_);
    descriptor_ = descriptor;
}

bool SimulatedAjaBackend::hardwarePresent() const {
    std::lock_guard lock(mutex_);
    return present_;
}

std::unique_ptr<AjaCard> SimulatedAjaBackend::cardAtIndex(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || size_t(index) >= cards_.size()) return nullptr;
    {
        std::lock_guard cardLock(cards_[size_t(index)]->mutex_);
        // Counts successful opens only, since an index out of range has already returned.
        ++cards_[size_t(index)]->opens_;
    }
    return std::make_unique<SimulatedAjaCard>(cards_[size_t(index)], uint32_t(index));
}

// The inner scope releases the lock before the table lookup, which needs no shared state.
std::optional<FormatDescriptor> SimulatedAjaBackend::formatDescriptor(uint32_t format, uint32_t pixelFormat) const {
    {
        std::lock_guard lock(mutex_);
        if (descriptor_) return descriptor_;
    }
    return AjaBackend::formatDescriptor(format, pixelFormat);
}

}  // namespace velmorant::aja
