/*
 * Stands in for a camera and a microphone with queues that a test fills and the capture code
 * drains. Each push or state change that a reader may be waiting for is made under the mutex and
 * followed by a notify, so a blocked read returns without sitting out its timeout. The script's
 * error codes make opening, applying or starting throw.
 */
#include "SimulatedCamera.h"

#include <chrono>
#include <cstring>

namespace velmorant::test {

void SimulatedCamera::push(Picture picture) {
    {
        std::lock_guard g(mutex_);
        pictures_.push_back(std::move(picture));
    }
    cv_.notify_all();
}

void SimulatedCamera::unplug() {
    {
        std::lock_guard g(mutex_);
        unplugged_ = true;
    }
    cv_.notify_all();
}

int SimulatedCamera::opens() const {
    std::lock_guard g(mutex_);
    return opens_;
}

bool SimulatedCamera::streaming() const {
    std::lock_guard g(mutex_);
    return streaming_;
}

std::optional<std::pair<UvcFormat, MediaTime>> SimulatedCamera::applied() const {
    std::lock_guard g(mutex_);
    return applied_;
}

std::vector<UvcFormat> SimulatedCamera::formats() {
    std::lock_guard g(mutex_);
    return script_.formats;
}

void SimulatedCamera::open() {
    std::lock_guard g(mutex_);
    if (unplugged_) throw UvcBackendError(ENODEV, "gone");
    if (script_.openError) throw UvcBackendError(script_.openError, "cannot open");
    open_ = true;
    ++opens_;
}

std::optional<UvcFormat> SimulatedCamera::activeFormat() {
    std::lock_guard g(mutex_);
    return current_;
}

MediaTime SimulatedCamera::activeFrameDuration() {
    std::lock_guard g(mutex_);
    // A scripted duration wins over the applied one, which imitates a camera that accepts a rate
    // and runs another; applied() still tells what was asked for.
    return script_.runsAt.value_or(duration_);
}

void SimulatedCamera::apply(const UvcFormat& format, MediaTime frameDuration) {
    std::lock_guard g(mutex_);
    if (script_.applyError) throw UvcBackendError(script_.applyError, "cannot apply");
    current_ = format;
    duration_ = frameDuration;
    applied_ = {format, frameDuration};
}

void SimulatedCamera::startStreaming() {
    std::lock_guard g(mutex_);
    if (script_.streamError) throw UvcBackendError(script_.streamError, "cannot stream");
    streaming_ = true;
}

UvcReadResult SimulatedCamera::readFrame(int timeoutMs, UvcSample& sample) {
    std::unique_lock g(mutex_);
    cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return unplugged_ || !pictures_.empty(); });
    // Tested before the queue, so an unplug hides pictures still waiting.
    if (unplugged_) return UvcReadResult::unplugged;
    if (pictures_.empty()) return UvcReadResult::timeout;
    // The sample points into held_, so its data stays valid until the next read that returns a
    // picture.
    held_ = std::move(pictures_.front());
    pictures_.pop_front();
    sample.data = held_.bytes.data();
    sample.size = held_.bytes.size();
    sample.fourcc = held_.fourcc;
    sample.width = held_.width;
    sample.height = held_.height;
    // Packed pictures are taken to have two bytes per pixel without padding, 1280 for a width of
    // 640; MJPEG has no line length and reports 0.
    sample.bytesPerLine = held_.fourcc == UvcFourcc::mjpeg ? 0 : size_t(held_.width) * 2;
    sample.timestampNanos = held_.timestampNanos;
    return UvcReadResult::frame;
}

void SimulatedCamera::stopStreaming() {
    std::lock_guard g(mutex_);
    streaming_ = false;
}

void SimulatedCamera::close() {
    std::lock_guard g(mutex_);
    streaming_ = false;
    open_ = false;
}

void ScriptedMicrophone::push(int64_t frames, int32_t first, std::optional<int64_t> claimed) {
    Block b;
    for (int64_t i = 0; i < frames * channels; ++i) b.samples.push_back(first + int32_t(i));
    b.claimed = claimed.value_or(frames);
    {
        std::lock_guard g(mutex_);
        blocks_.push_back(std::move(b));
    }
    cv_.notify_all();
}

bool ScriptedMicrophone::isOpen() const {
    std::lock_guard g(mutex_);
    return open_;
}

bool ScriptedMicrophone::open(std::string& error) {
    std::lock_guard g(mutex_);
    if (!opens_) {
        error = "Device or resource busy";
        return false;
    }
    open_ = true;
    return true;
}

int64_t ScriptedMicrophone::read(uint8_t* out, int64_t maxFrames, int timeoutMs) {
    std::unique_lock g(mutex_);
    cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return !blocks_.empty() || !open_; });
    // A closed source returns -1 even if blocks are waiting, while 0 means the timeout passed with
    // nothing to read.
    if (!open_) return -1;
    if (blocks_.empty()) return 0;
    Block b = std::move(blocks_.front());
    blocks_.pop_front();
    // The copy is limited by both the block and the caller's room, at 4 bytes per sample. The
    // claimed count is returned unchanged, so it can exceed what was written, and samples that do
    // not fit are dropped with the block.
    const size_t bytes = std::min(b.samples.size() * 4, size_t(maxFrames) * bytesPerFrame);
    std::memcpy(out, b.samples.data(), bytes);
    return b.claimed;
}

void ScriptedMicrophone::close() {
    {
        std::lock_guard g(mutex_);
        open_ = false;
    }
    // Wakes a read that is still waiting, which then finds the source closed.
    cv_.notify_all();
}

}  // namespace velmorant::test
