/*
 * Each double keeps its record behind its own mutex, so a callback may arrive on another thread
 * while the test reads. The take methods swap the stored list for an empty one under that lock, so
 * two calls in a row return separate batches. The two builders supply a small format and a frame
 * whose buffer has that format's size.
 */
#pragma once
// Test doubles for the Program path: a compositor and overlays that record what they were asked
// for, and listeners that keep what they were told.
#include <mutex>
#include <optional>
#include <vector>

#include "capture/DisplayFrame.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "program/ProgramClockOutput.h"
#include "program/ProgramCompositor.h"
#include "program/ProgramOutput.h"
#include "program/ProgramOverlays.h"

namespace velmorant::test {

// The frame rate is a period, 1/25 s, so this is 25 pictures per second. The width should stay
// even, because uyvy422 shares colour between pairs of pixels.
inline CaptureFormat smallFormat(int64_t width = 8, int64_t height = 4) {
    CaptureFormat f;
    f.width = width;
    f.height = height;
    f.frameRate = FrameRate(1, 25);
    f.pixelFormat = CapturePixelFormat::yuv422_8bit;
    return f;
}

// Every frame gets a buffer of its own but the same presentedAt, so only the index tells frames
// apart in time.
inline DisplayFrame displayFrame(int64_t index, CaptureFormat format = smallFormat()) {
    DisplayFrame d;
    d.pixelBuffer = PixelBuffer::create(PixelFormat::uyvy422, int(format.width), int(format.height));
    d.format = format;
    d.frameIndex = index;
    d.presentedAt = 12.5;
    return d;
}

class FakeCompositor : public ProgramCompositor {
public:
    struct Call {
        std::optional<ProgramFrame> from;
        ProgramFrame to;
        TransitionStyle style;
        double progress;
    };

    PixelBufferRef render(const std::optional<ProgramFrame>& from, const ProgramFrame& to,
                          const TransitionStyle& style, double progress) override {
        // The call is recorded before `fails` is looked at, so a failed render still shows up in
        // takeCalls. The result takes its size from `to` alone, and nothing is drawn into it.
        std::lock_guard g(mutex);
        calls.push_back(Call{from, to, style, progress});
        if (fails) return nullptr;
        return PixelBuffer::create(PixelFormat::bgra, int(to.format.width), int(to.format.height));
    }
    std::vector<Call> takeCalls() {
        std::lock_guard g(mutex);
        return std::exchange(calls, {});
    }

    std::mutex mutex;
    std::vector<Call> calls;
    bool fails = false;
};

class RecordingOutput : public ProgramOutput {
public:
    void didOutputFrame(ProgramBus&, const ProgramFrame& frame) override {
        std::lock_guard g(mutex);
        frames.push_back(frame);
    }
    void didOutputAudio(ProgramBus&, const ProgramAudio& audio) override {
        std::lock_guard g(mutex);
        audios.push_back(audio);
    }
    void didSwitchTo(ProgramBus&, ProgramSource source) override {
        std::lock_guard g(mutex);
        switches.push_back(source);
    }
    void programBusAudioDiscontinuity(ProgramBus&) override {
        std::lock_guard g(mutex);
        discontinuities++;
    }
    // Drains the frames only; audios, switches and discontinuities keep growing for the life of
    // the object.
    std::vector<ProgramFrame> takeFrames() {
        std::lock_guard g(mutex);
        return std::exchange(frames, {});
    }

    std::mutex mutex;
    std::vector<ProgramFrame> frames;
    std::vector<ProgramAudio> audios;
    std::vector<ProgramSource> switches;
    int discontinuities = 0;
};

class RecordingClockOutput : public ProgramClockOutput {
public:
    void didTick(ProgramClock&, const ProgramTick& tick) override {
        std::lock_guard g(mutex);
        ticks.push_back(tick);
    }
    std::vector<ProgramTick> take() {
        std::lock_guard g(mutex);
        return std::exchange(ticks, {});
    }

    std::mutex mutex;
    std::vector<ProgramTick> ticks;
};

}  // namespace velmorant::test
