/*
 * Plays pictures and sound on a timeline that begins at zero with each start(), which enables the
 * outputs, fills them with black and silence, and only then sets playback going. Afterwards
 * scheduleFrame and scheduleAudio append at the next free position, kept as a frame index and a
 * sample count. The mutex orders start, stop and scheduling; the running flag, channel count and
 * completion counters are atomic, so they can be read without it.
 */
#include "devices/decklink/DLPlayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/LetterboxTransfer.h"
#include "devices/decklink/DLDeviceInfo.h"
#include "devices/decklink/DLDisplayMode.h"

namespace velmorant {

using namespace decklink;

// Holds the playout weakly, since the playout owns this callback and a strong pointer would keep
// both alive. A completion arriving after the playout is gone is accepted and ignored.
class DLPlayout::Callback final : public OutputCallback {
public:
    explicit Callback(std::weak_ptr<DLPlayout> playout) : playout_(std::move(playout)) {}
    Result scheduledFrameCompleted(const PixelBuffer*, CompletionResult result) override {
        if (auto playout = playout_.lock()) playout->frameCompleted(result);
        return Result::ok;
    }
    Result scheduledPlaybackHasStopped() override { return Result::ok; }

private:
    std::weak_ptr<DLPlayout> playout_;
};

namespace {

std::shared_ptr<DeckLink> firstWithID(Api& api, const std::string& persistentID) {
    for (const auto& device : api.devices())
        if (device && DLDeviceInfo::persistentIDOf(*device) == persistentID) return device;
    return nullptr;
}

}  // namespace

std::vector<DLOutputDeviceInfo> DLPlayout::outputDevices(Api& api) {
    std::vector<DLOutputDeviceInfo> list;
    for (const auto& device : api.devices()) {
        if (!device || !device->output()) continue;
        DLOutputDeviceInfo info;
        info.displayName = device->displayName().value_or("");
        info.persistentID = DLDeviceInfo::persistentIDOf(*device);
        if (auto attributes = device->attributes()) {
            int64_t value = 0;
            if (succeeded(attributes->getInt(attributeVideoOutputConnections, value)))
                info.outputConnections = uint64_t(value) & 0x3F;
            if (succeeded(attributes->getInt(attributeMaximumAudioChannels, value))) info.maxAudioChannels = value;
            // Read after the connections because an inactive duplex mode overrides them: the zero
            // keeps the device out of the list.
            if (succeeded(attributes->getInt(attributeDuplex, value)) && value == duplexInactive)
                info.outputConnections = 0;
        }
        if (info.outputConnections != 0) list.push_back(std::move(info));
    }
    return list;
}

std::vector<DLOutputMode> DLPlayout::modesForDevice(Api& api, const std::string& persistentID, uint64_t connection) {
    std::vector<DLOutputMode> list;
    auto device = firstWithID(api, persistentID);
    auto output = device ? device->output() : nullptr;
    if (!output) return list;
    for (const auto& mode : output->displayModes()) {
        if (!mode) continue;
        DLOutputMode m;
        m.modeID = mode->mode();
        m.name = mode->name().value_or("");
        m.width = mode->width();
        m.height = mode->height();
        DLDisplayMode::frameRateOf(*mode, m.frameDuration, m.timeScale);
        m.scanMode = DLDisplayMode::scanModeOf(mode->fieldDominance());
        auto supports = [&](uint32_t pixelFormat) {
            bool supported = false;
            return output->doesSupportVideoMode(uint32_t(connection), m.modeID, pixelFormat, noConversion, 0,
                                                supported) == Result::ok &&
                   supported;
        };
        m.supports8BitYUV = supports(pixelFormat8BitYUV);
        m.supports10BitYUV = supports(pixelFormat10BitYUV);
        if (m.supports8BitYUV || m.supports10BitYUV) list.push_back(std::move(m));
    }
    return list;
}

std::shared_ptr<DLPlayout> DLPlayout::open(Api& api, const std::string& persistentID) {
    auto device = firstWithID(api, persistentID);
    if (!device) return nullptr;
    auto output = device->output();
    if (!output) return nullptr;
    return std::make_shared<DLPlayout>(std::move(device), std::move(output));
}

// config_ is taken from the member deckLink_, which is declared and so initialised first; the
// parameter has been moved from by then.
DLPlayout::DLPlayout(std::shared_ptr<DeckLink> deckLink, std::shared_ptr<Output> output)
    : deckLink_(std::move(deckLink)), output_(std::move(output)), config_(deckLink_->configuration()) {}

DLPlayout::~DLPlayout() {
    std::lock_guard lock(mutex_);
    if (running_.load()) stopLocked();
}

PixelBufferRef DLPlayout::blackPicture(uint32_t pixelFormat, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    auto picture = PixelBuffer::create(pixelFormat == pixelFormat8BitYUV ? PixelFormat::uyvy422 : PixelFormat::v210,
                                       int(width), int(height));
    if (picture) fillBlack(*picture);
    return picture;
}

void DLPlayout::start(uint32_t modeID, uint32_t pixelFormat, uint64_t connection, int64_t audioChannels,
                      int64_t preroll) {
    std::lock_guard lock(mutex_);
    if (running_.load()) stopLocked();
    if (config_ && connection != 0) config_->setInt(configVideoOutputConnection, int64_t(connection));
    auto mode = output_->displayMode(modeID);
    if (!mode) throw DLPlayoutError(1, unknownModeText);
    const int64_t width = mode->width(), height = mode->height();
    int64_t duration = 0, scale = 0;
    mode->frameRate(duration, scale);
    // A mode without a usable rate cannot be timed.
    if (duration <= 0 || scale <= 0) throw DLPlayoutError(1, unknownModeText);
    frameDuration_ = duration;
    timeScale_ = scale;
    mode.reset();

    // Made here and not in the constructor, where weak_from_this() would still be empty. It is
    // registered before the output is enabled and taken back if enabling fails.
    if (!callback_) callback_ = std::make_shared<Callback>(weak_from_this());
    output_->setScheduledFrameCompletionCallback(callback_);
    Result enabled = output_->enableVideoOutput(modeID, 0);
    if (!succeeded(enabled)) {
        output_->setScheduledFrameCompletionCallback(nullptr);
        throw DLPlayoutError(int32_t(enabled), enabled == Result::accessDenied ? inUseText : refusedText);
    }
    // Sound is optional: with a count outside 1 to 64 or a refused enable the count stays 0,
    // playback goes on without sound and scheduleAudio returns false.
    audioChannels_ = 0;
    if (audioChannels >= 1 && audioChannels <= 64 &&
        succeeded(output_->enableAudioOutput(audioSampleRate48k, audioSampleType32Bit, uint32_t(audioChannels),
                                             audioOutputStreamTimestamped)))
        audioChannels_ = audioChannels;
    nextFrame_ = 0;
    nextSample_ = 0;
    completed_ = 0;
    late_ = 0;
    dropped_ = 0;
    const int64_t channels = audioChannels_.load();
    if (channels > 0) output_->beginAudioPreroll();
    preroll = std::max<int64_t>(preroll, 0);
    // One black buffer serves every preroll slot, as frames are played without a copy.
    if (preroll > 0)
        if (auto black = blackPicture(pixelFormat, width, height))
            for (int64_t i = 0; i < preroll; ++i) scheduleLocked(black);
    if (channels > 0) {
        // As much silence as the black lasts, so that the sound and pictures scheduled next begin
        // together. Five frames at 1001/30000 give 5 × 1001 × 48000 / 30000 = 8008 sample frames;
        // three give 4804.8, cut to 4804. Multiplying first keeps the fraction until the final
        // division.
        const int64_t frames = preroll * frameDuration_ * 48000 / timeScale_;
        if (frames > 0) {
            std::vector<int32_t> silence(size_t(frames * channels), 0);
            uint32_t written = 0;
            output_->scheduleAudioSamples(silence.data(), uint32_t(frames), nextSample_, 48000, written);
            nextSample_ += frames;
        }
        output_->endAudioPreroll();
    }
    Result started = output_->startScheduledPlayback(0, timeScale_, 1.0);
    if (!succeeded(started)) {
        // running_ is still false here, so stop() would do nothing; stopLocked() undoes the
        // enabled outputs and the callback directly.
        stopLocked();
        throw DLPlayoutError(int32_t(started), wouldNotStartText);
    }
    running_ = true;
}

// Needs mutex_ held. Frame n is shown at n × frameDuration_ in timeScale_ units: frame 5 of a
// 1001/30000 mode at 5005. After a refusal nextFrame_ stays, so the next picture takes the same
// slot.
bool DLPlayout::scheduleLocked(PixelBufferRef frame) {
    if (!frame) return false;
    if (!succeeded(output_->scheduleVideoFrame(std::move(frame), nextFrame_ * frameDuration_, frameDuration_,
                                               timeScale_)))
        return false;
    ++nextFrame_;
    return true;
}

bool DLPlayout::scheduleFrame(PixelBufferRef frame) {
    std::lock_guard lock(mutex_);
    return running_.load() && scheduleLocked(std::move(frame));
}

bool DLPlayout::scheduleAudio(const int32_t* samples, int64_t frames) {
    std::lock_guard lock(mutex_);
    if (!running_.load() || frames <= 0 || audioChannels_.load() == 0 || !samples ||
        frames > std::numeric_limits<uint32_t>::max())
        return false;
    uint32_t written = 0;
    Result result = output_->scheduleAudioSamples(samples, uint32_t(frames), nextSample_, 48000, written);
    // Advances even after a failure or short write, so later sound keeps its place in time; the
    // same block sent again would land after the hole.
    nextSample_ += frames;
    return succeeded(result) && int64_t(written) == frames;
}

void DLPlayout::stop() {
    std::lock_guard lock(mutex_);
    if (running_.load()) stopLocked();
}

// Needs mutex_ held, and also cleans up a start that failed at its last step. The counters and
// positions are left alone, so they can be read until the next start resets them.
void DLPlayout::stopLocked() {
    output_->stopScheduledPlayback(0, 0);
    output_->disableAudioOutput();
    output_->disableVideoOutput();
    output_->setScheduledFrameCompletionCallback(nullptr);
    running_ = false;
}

int64_t DLPlayout::bufferedFrames() const {
    uint32_t count = 0;
    // Zero while stopped, and also when the driver cannot tell.
    return running_.load() && succeeded(output_->bufferedVideoFrameCount(count)) ? int64_t(count) : 0;
}

int64_t DLPlayout::bufferedAudioFrames() const {
    uint32_t count = 0;
    return running_.load() && audioChannels_.load() > 0 && succeeded(output_->bufferedAudioSampleFrameCount(count))
               ? int64_t(count)
               : 0;
}

// Works whether or not playback runs. Status 2 gives "Locked", 0 gives "Not locked", and 1 or 3
// gives empty text, as the unsupported bit is tested first.
std::string DLPlayout::referenceStatus() const {
    uint32_t status = 0;
    if (!succeeded(output_->referenceStatus(status)) || (status & referenceNotSupportedByHardware)) return "";
    return (status & referenceLocked) ? "Locked" : "Not locked";
}

int64_t DLPlayout::nextSample() const {
    std::lock_guard lock(mutex_);
    return nextSample_;
}

int64_t DLPlayout::nextFrame() const {
    std::lock_guard lock(mutex_);
    return nextFrame_;
}

// Takes no lock: stopLocked() calls the driver with mutex_ held, so waiting for it here could
// deadlock if the driver waited for this callback. Late, dropped and flushed frames count as
// completed too.
void DLPlayout::frameCompleted(CompletionResult result) {
    if (result == CompletionResult::displayedLate) late_.fetch_add(1);
    else if (result == CompletionResult::dropped) dropped_.fetch_add(1);
    completed_.fetch_add(1);
}

}  // namespace velmorant
