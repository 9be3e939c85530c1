#pragma once
// What the delay channel's tests share: the delay states by name, a series to build, a recording
// held in memory and a stand-in decoder of its pictures.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/PixelBuffer.h"
#include "capture/RecordingSeries.h"
#include "delay/ProgramDelayState.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/DelayChannelShow.h"
#include "replay/PlayoutOptions.h"
#include "replay/support/ReplayFixtures.h"

namespace velmorant::test {

inline const ProgramDelayState delayOff = ProgramDelayState::off();
inline const ProgramDelayState delayOnAir = ProgramDelayState::onAir();
inline const ProgramDelayState delayBuilding = ProgramDelayState::hold(HoldReason::waitingForFrames);
inline const ProgramDelayState safetyHold = ProgramDelayState::hold(HoldReason::safety);
inline const ProgramDelayState operatorHold = ProgramDelayState::hold(HoldReason::operatorPause);
inline const ProgramDelayState emergencyHold = ProgramDelayState::hold(HoldReason::emergency);
inline const ProgramDelayState mediaHold = ProgramDelayState::hold(HoldReason::mediaOnProgram);

/// A new series at `rate` with stereo sound.
inline RecordingSeries delaySeries(FrameRate rate) {
    RecordingSeries made;
    made.id = Uuid::random();
    made.format = fixtureFormat(rate);
    made.audio = AudioFormat{48000, 2, 32};
    return made;
}

/// A show whose every answer the test sets.
class SetChannelShow final : public DelayChannelShow {
public:
    FrameRate frameRate() const override { return rate; }
    bool busOnDelay() const override { return onBus; }
    bool programOnDelay() const override { return onProgram; }
    bool emergencyActive() const override { return emergency; }
    std::optional<ReturnToLiveState::Method> returning() const override { return returnMethod; }
    int64_t liveFrame() const override { return live; }
    const WaveformStore* waveforms() const override { return sound.get(); }
    bool redoShown() const override { return redo; }

    FrameRate rate;
    bool onBus = true;
    bool onProgram = true;
    bool emergency = false;
    std::optional<ReturnToLiveState::Method> returnMethod;
    int64_t live = -1;
    std::shared_ptr<WaveformStore> sound;
    bool redo = false;
};

/// Puts frames `first`…`last` at `rate` into the recording's ring, each a small sample of a
/// stand-in codec; `each` is called with every frame put in.
inline void recordRangeInRing(FakeFrameSource& recording, FrameRate rate, int64_t first, int64_t last,
                              const std::function<void(int64_t)>& each = {}) {
    static const auto description = [] {
        auto made = std::make_shared<CodecDescription>();
        made->fourcc = fourCC("apcn");
        made->codecName = "prores";
        made->width = made->height = 2;
        return made;
    }();
    for (int64_t frame = first; frame <= last; ++frame) {
        EncodedSample sample;
        sample.data = std::make_shared<std::vector<uint8_t>>(8);
        sample.pts = rate.time(frame);
        sample.dts = sample.pts;
        sample.duration = rate.time(1);
        sample.description = description;
        recording.putInRing(frame, sample);
        if (each) each(frame);
    }
}

/// Puts frames 0…`last` into the ring, as `recordRangeInRing` does.
inline void recordInRing(FakeFrameSource& recording, FrameRate rate, int64_t last,
                         const std::function<void(int64_t)>& each = {}) {
    recordRangeInRing(recording, rate, 0, last, each);
}

/// Decoder sessions that answer every sample with a small picture.
inline FrameDecoder::SessionFactory stillDecoders() {
    return [](const CodecDescription&, PixelFormat, int& status) {
        struct Session final : FrameDecoder::Session {
            Answer decode(std::span<const EncodedSample>) override {
                return Answer{0, 0, PixelBuffer::create(PixelFormat::uyvy422, 4, 2)};
            }
        };
        status = 0;
        return std::unique_ptr<FrameDecoder::Session>(std::make_unique<Session>());
    };
}

/// A channel over `recording`, held in memory, with pictures from `stillDecoders`, its time from
/// `clock` and its ticks by hand, telling `main`; the delay on, `delaySeconds` long, with a
/// minimum safety of 0.1 s.
inline DelayChannelService::Dependencies inMemoryChannel(MainExecutor& main, std::shared_ptr<FakeFrameSource> recording,
                                                         std::shared_ptr<ProgramBus> bus, HostClock& clock,
                                                         double delaySeconds) {
    DelayChannelService::Dependencies dependencies;
    dependencies.main = &main;
    dependencies.recording = std::move(recording);
    dependencies.bus = std::move(bus);
    dependencies.playout.clock = &clock;
    dependencies.playout.runsTimer = false;
    dependencies.playout.decoderSessions = stillDecoders();
    dependencies.configuration.minimumSafetySeconds = 0.1;
    dependencies.configuration.delayEnabled = true;
    dependencies.configuration.delaySeconds = delaySeconds;
    return dependencies;
}

}  // namespace velmorant::test
