/*
 * Stores the callbacks of the DeckLink bridge and of the capture device above it, so that a test
 * can compare them with what it sent through the simulated card. The two recorders append to
 * public vectors in the order the calls arrive and never clear them. Callbacks and readers share
 * one mutex per recorder; a test that reads while calls can still arrive has to hold it. The
 * bridge recorder also decides whether a picture stays referenced or is reduced to a copy of its
 * bytes, which determines when its buffer can be used again.
 */
#pragma once
// Recorders of what the DeckLink bridge and devices report, for the tests over the simulated card.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureDevice.h"
#include "devices/decklink/DLCaptureDevice.h"
#include "devices/decklink/SimulatedDeckLink.h"

namespace velmorant::test {

struct BridgeFrame {
    // Null unless the recorder's keepBuffers was set when the picture arrived; its bytes are then
    // found in lastBytes, if no later picture has replaced them.
    PixelBufferRef buffer;
    int64_t streamTime, duration, timeScale, hardwareTime;
    bool hasSignal;
    std::optional<std::string> timecode;
};

struct BridgeAudio {
    std::vector<uint8_t> data;
    int64_t frames;
    int channels, bitDepth;
    int64_t streamTime, timeScale;
};

/// Keeps every call of the bridge.
class BridgeRecorder final : public DLCaptureDelegate {
public:
    void didReceiveFrame(DLCaptureDevice&, const PixelBufferRef& buffer, int64_t streamTime, int64_t duration,
                         int64_t timeScale, int64_t hardwareTime, bool hasSignal,
                         const std::optional<std::string>& timecode) override {
        std::lock_guard lock(mutex);
        // The values fill BridgeFrame by position, so their order has to follow the order in which
        // its fields are declared.
        frames.push_back({keepBuffers ? buffer : nullptr, streamTime, duration, timeScale, hardwareTime, hasSignal, timecode});
        // Copies whole rows including any padding after the visible pixels, so a pixel is found at
        // row times stride. Each picture overwrites the one before.
        if (!keepBuffers) lastBytes.assign(buffer->data(), buffer->data() + buffer->stride() * size_t(buffer->height()));
    }
    void didReceiveAudio(DLCaptureDevice&, std::shared_ptr<const std::vector<uint8_t>> data, int64_t frames_,
                         int channels, int bitDepth, int64_t streamTime, int64_t timeScale) override {
        std::lock_guard lock(mutex);
        // Copies the samples out of the shared block, so the record does not depend on how long
        // the sender keeps it.
        audio.push_back({*data, frames_, channels, bitDepth, streamTime, timeScale});
    }
    void didDetectFormatChange(DLCaptureDevice&, const DLDisplayMode& mode, uint32_t pixelFormat) override {
        std::lock_guard lock(mutex);
        formatChanges.emplace_back(mode, pixelFormat);
    }
    void signalLockedDidChange(DLCaptureDevice&, bool locked) override {
        std::lock_guard lock(mutex);
        locks.push_back(locked);
    }
    void didFailWithMessage(DLCaptureDevice&, const std::string& message) override {
        std::lock_guard lock(mutex);
        failures.push_back(message);
    }
    void didDropFrames(DLCaptureDevice&, uint64_t count) override {
        std::lock_guard lock(mutex);
        // One entry per report, not per lost picture: reports of 2 and 3 give two entries, and the
        // loss is their sum, 5.
        drops.push_back(count);
    }

    // Also covers the reading of keepBuffers, so set that before the pictures start or with this
    // lock held.
    std::mutex mutex;
    /// Hold on to every picture (as a slow consumer would) instead of letting it go back.
    bool keepBuffers = false;
    std::vector<uint8_t> lastBytes;
    std::vector<BridgeFrame> frames;
    std::vector<BridgeAudio> audio;
    std::vector<std::pair<DLDisplayMode, uint32_t>> formatChanges;
    std::vector<bool> locks;
    std::vector<std::string> failures;
    std::vector<uint64_t> drops;
};

/// Keeps every call of a capture device.
class DeviceRecorder final : public CaptureDeviceDelegate {
public:
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        std::lock_guard lock(mutex);
        frames.push_back(frame);
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override {
        std::lock_guard lock(mutex);
        audio.push_back(packet);
    }
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        std::lock_guard lock(mutex);
        signals.push_back(status);
    }
    void didDetectFormat(CaptureDevice&, const CaptureFormat& format) override {
        std::lock_guard lock(mutex);
        formats.push_back(format);
    }
    void didFail(CaptureDevice&, const CaptureError& error) override {
        std::lock_guard lock(mutex);
        failures.push_back(error);
    }
    void didWarn(CaptureDevice&, const std::string& message) override {
        std::lock_guard lock(mutex);
        warnings.push_back(message);
    }
    void captureDeviceWasRemoved(CaptureDevice&) override {
        std::lock_guard lock(mutex);
        // A count and not a flag, so that a test can tell a removal reported twice from one
        // reported once.
        ++removals;
    }

    std::mutex mutex;
    std::vector<CaptureFrame> frames;
    std::vector<CaptureAudioPacket> audio;
    std::vector<SignalStatus> signals;
    std::vector<CaptureFormat> formats;
    std::vector<CaptureError> failures;
    std::vector<std::string> warnings;
    int removals = 0;
};

}  // namespace velmorant::test
