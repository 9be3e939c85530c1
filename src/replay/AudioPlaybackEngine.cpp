/*
 * Sound enters through the `enqueue` overloads, is converted to stereo float where it is still
 * PCM, and passes through `append` into the FIFO, which the output's thread empties through
 * `render`. `lock_` guards the FIFO, the priming flag and the counters; `scratchLock_` covers the
 * conversion and is taken before `lock_`, never while `lock_` is held. Sound that arrives while
 * the player is stopped is ignored, and stopping empties the FIFO, so a restart has to prime
 * again.
 */
#include "replay/AudioPlaybackEngine.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"
#include "program/SwitcherAudio.h"
#include "replay/PcmSamples.h"

namespace velmorant {

AudioPlaybackEngine::AudioPlaybackEngine(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {
    // A null output is replaced here, so the other methods use `output_` without checking it.
    if (!output_) output_ = std::make_unique<NullAudioOutput>();
    output_->setRender([this](float* out, int64_t frames) { render(out, frames); });
    output_->setConfigurationChangeHandler([this] { configurationChanged(); });
    output_->setVolume(1.0);
}

AudioPlaybackEngine::~AudioPlaybackEngine() {
    // The output stops first because its callbacks capture `this`; the render function may be
    // called until `stop` returns.
    output_->stop();
    output_->setRender(nullptr);
    output_->setConfigurationChangeHandler(nullptr);
}

void AudioPlaybackEngine::start() {
    if (running_) return;
    if (needsReconnect_) {
        output_->reconnect();
        needsReconnect_ = false;
    }
    // On failure `running_` stays false, so sound is still ignored and a later `start` tries
    // again.
    if (auto error = output_->start()) {
        AppLog::shared().error(LogCategory::audio, [&] { return "Audio engine failed to start: " + *error; });
        return;
    }
    running_ = true;
    AppLog::shared().info(LogCategory::audio, [] { return std::string("Audio monitoring started"); });
}

void AudioPlaybackEngine::stop() {
    if (!running_) return;
    output_->stop();
    running_ = false;
    flush();
    AppLog::shared().info(LogCategory::audio, [] { return std::string("Audio monitoring stopped"); });
}

void AudioPlaybackEngine::flush() {
    std::lock_guard guard(lock_);
    fifo_.clear();
    primed_ = false;
}

void AudioPlaybackEngine::setVolume(double volume) {
    // The comparison is false for a value that is not a number, which therefore becomes 0 like
    // negative volumes; 1.7 becomes 1.0.
    volume_.store(volume > 0 ? float(std::min(volume, 1.0)) : 0.0f);
}

bool AudioPlaybackEngine::setOutputDevice(const std::optional<std::string>& uid) {
    bool wasRunning = running_;
    // A choice takes effect only at the output's next `start`, hence the stop and restart. The
    // restart happens even if the choice failed, on the previous device, and unread sound is lost
    // either way.
    if (wasRunning) stop();
    bool chosen = output_->selectDevice(uid);
    if (wasRunning) start();
    return chosen;
}

void AudioPlaybackEngine::append(std::span<const float> stereo, int64_t frames) {
    std::lock_guard guard(lock_);
    // Counts what was offered, including frames that the cap drops below or later.
    queued_ += frames;
    // Only the newest 0.25 s can survive the cap, so older input is never copied in.
    if (frames > maxBufferedFrames) {
        stereo = stereo.subspan(size_t(frames - maxBufferedFrames) * 2);
        frames = maxBufferedFrames;
    }
    // With 11000 frames unread and 1920 arriving, the excess is 920, so the 920 oldest go and
    // exactly 12000 remain.
    int64_t excess = fifo_.size() + frames - maxBufferedFrames;
    if (excess > 0) fifo_.dropFront(excess);
    fifo_.append(stereo.first(size_t(frames) * 2));
}

void AudioPlaybackEngine::enqueue(std::span<const float> stereo) {
    if (!running_ || stereo.size() < 2) return;
    append(stereo, int64_t(stereo.size() / 2));
}

void AudioPlaybackEngine::enqueue(const CaptureAudioPacket& packet) {
    const AudioFormat& format = packet.format;
    if (format.channelCount <= 0 || packet.frameCount <= 0 || !running_) return;
    auto width = pcmSampleBytes(format.bitDepth);
    if (!width) {
        AppLog::shared().debug(LogCategory::audio, [&] {
            return fmt::format("Sound of {}-bit samples is not played", format.bitDepth);
        });
        return;
    }
    size_t bytes = packet.data ? packet.data->size() : 0;
    // 480 stereo frames of 16 bits need 480 * 2 * 2 = 1920 bytes; with fewer, the conversion would
    // read past the data. The factors are widened first so that the product is formed in 64 bits.
    if (uint64_t(bytes) < uint64_t(packet.frameCount) * uint64_t(format.channelCount) * *width) return;
    // Held until `append` has copied the sound, since `scratch_` is shared by every thread that
    // enqueues PCM.
    std::lock_guard guard(scratchLock_);
    SwitcherAudio::stereoFloat(packet, scratch_, resampleScratch_);
    int64_t frames = int64_t(scratch_.size() / 2);
    if (frames < 1) return;
    append(scratch_, frames);
}

void AudioPlaybackEngine::enqueue(std::span<const uint8_t> data, int64_t frames, const AudioFormat& format) {
    if (format.channelCount <= 0 || frames <= 0 || !running_) return;
    CaptureAudioPacket packet;
    packet.data = std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end());
    packet.frameCount = frames;
    packet.format = format;
    enqueue(packet);
}

void AudioPlaybackEngine::render(float* out, int64_t frames) {
    if (!out || frames <= 0) return;
    int64_t played = 0;
    {
        std::lock_guard guard(lock_);
        if (!primed_ && fifo_.size() >= primeFrames) primed_ = true;
        if (primed_) {
            // If 480 frames are asked for and 300 are unread, 300 are played, the other 180 become
            // silence below and one underrun is counted. Not being primed is no underrun: `played`
            // stays 0 and the whole request is silence.
            played = fifo_.copyFront(std::span<float>(out, size_t(frames) * 2));
            fifo_.dropFront(played);
            if (played < frames) {
                ++underruns_;
                primed_ = false;  // an underrun re-arms priming
            }
        }
    }
    // Applied after the lock is released, so that enqueuing threads do not wait for the
    // multiplication.
    const float gain = volume_.load(std::memory_order_relaxed);
    if (gain != 1.0f)
        for (float* sample = out; sample != out + played * 2; ++sample) *sample *= gain;
    std::fill(out + played * 2, out + frames * 2, 0.0f);
}

void AudioPlaybackEngine::configurationChanged() {
    if (!running_) return;
    output_->stop();
    running_ = false;
    needsReconnect_ = true;
    flush();
    AppLog::shared().notice(LogCategory::audio,
                            [] { return std::string("Audio output changed: playback restarts on it"); });
}

int64_t AudioPlaybackEngine::underruns() const {
    std::lock_guard guard(lock_);
    return underruns_;
}

int64_t AudioPlaybackEngine::queued() const {
    std::lock_guard guard(lock_);
    return queued_;
}

bool AudioPlaybackEngine::primed() const {
    std::lock_guard guard(lock_);
    return primed_;
}

int64_t AudioPlaybackEngine::bufferedFrames() const {
    std::lock_guard guard(lock_);
    return fifo_.size();
}

}  // namespace velmorant
