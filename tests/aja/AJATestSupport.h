#pragma once
// A recording delegate for the bridge and the simulated card set-ups the tests share.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "devices/aja/AJACaptureDevice.h"
#include "devices/aja/SimulatedAjaBackend.h"
#include "support/TestSupport.h"

namespace velmorant::test {

struct BridgeEvents final : AJACaptureDelegate {
    struct Frame {
        PixelBufferRef buffer;
        int64_t streamTime, duration;
        int32_t timeScale;
        uint8_t firstByte;
    };
    struct Audio {
        std::vector<int32_t> samples;
        int64_t frames;
        int channels;
        int64_t streamTime;
    };
    mutable std::mutex mutex;
    std::vector<Frame> frames;
    std::vector<Audio> audio;
    std::vector<uint32_t> detected;
    std::vector<bool> locks;
    std::vector<std::string> failures;
    std::vector<uint64_t> drops;
    int64_t lost = 0;
    std::function<void(AJACaptureDevice&)> onFrame;

    void ajaDeviceDidReceiveFrame(AJACaptureDevice& device, const PixelBufferRef& buffer, int64_t streamTime,
                                  int64_t duration, int32_t timeScale, int64_t,
                                  const std::optional<std::string>&) override {
        {
            std::lock_guard lock(mutex);
            frames.push_back({buffer, streamTime, duration, timeScale, buffer->data()[0]});
        }
        if (onFrame) onFrame(device);
    }
    void ajaDeviceDidReceiveAudio(AJACaptureDevice&, const int32_t* samples, int64_t count, int channels,
                                  int64_t streamTime, int32_t) override {
        std::lock_guard lock(mutex);
        audio.push_back({{samples, samples + count * channels}, count, channels, streamTime});
    }
    void ajaDeviceDidDetectFormatChange(AJACaptureDevice&, const AJAVideoMode& mode) override {
        std::lock_guard lock(mutex);
        detected.push_back(mode.formatID);
    }
    void ajaDeviceSignalLockedDidChange(AJACaptureDevice&, bool locked) override {
        std::lock_guard lock(mutex);
        locks.push_back(locked);
    }
    void ajaDeviceDidFailWithMessage(AJACaptureDevice&, const std::string& message) override {
        std::lock_guard lock(mutex);
        failures.push_back(message);
    }
    void ajaDeviceDidDropFrames(AJACaptureDevice&, uint64_t count) override {
        std::lock_guard lock(mutex);
        drops.push_back(count);
    }
    void ajaDeviceDidLoseFrame(AJACaptureDevice&) override {
        std::lock_guard lock(mutex);
        ++lost;
    }
    template <class F>
    auto read(F&& f) const {
        std::lock_guard lock(mutex);
        return f();
    }
    size_t frameCount() const { return read([&] { return frames.size(); }); }
};

inline AJAInputInfo sdiInput(const std::string& serial, int number = 1) {
    AJAInputInfo info;
    info.serial = serial;
    info.kind = 0;
    info.inputNumber = number;
    info.persistentID = serial + "-sdi" + std::to_string(number);
    info.displayName = "Kona 5 · SDI " + std::to_string(number);
    info.modelName = "Kona 5";
    info.busName = "PCIe";
    info.maxAudioChannels = 16;
    info.tenBitCapable = true;
    return info;
}

}  // namespace velmorant::test
