#pragma once
// Program's sound to a monitor player: the ticks of the Program clock (or the sound packets of a
// bus without a clock, such as the media preview's) are queued on the player while monitoring is
// enabled. A switch of source always empties the player, enabled or not.
#include <memory>
#include <mutex>

#include "program/ProgramClockOutput.h"
#include "program/ProgramOutput.h"

namespace velmorant {

class AudioPlaybackEngine;

class MonitorAudioOutput final : public ProgramOutput, public ProgramClockOutput {
public:
    /// Disabled at first.
    explicit MonitorAudioOutput(std::shared_ptr<AudioPlaybackEngine> player);

    /// Main thread; read on the bus's and the clock's threads.
    void setEnabled(bool enabled);
    bool enabled() const;
    const std::shared_ptr<AudioPlaybackEngine>& player() const { return player_; }

    // ProgramOutput
    void didOutputFrame(ProgramBus& bus, const ProgramFrame& frame) override;
    void didOutputAudio(ProgramBus& bus, const ProgramAudio& audio) override;
    void didSwitchTo(ProgramBus& bus, ProgramSource source) override;
    void programBusAudioDiscontinuity(ProgramBus& bus) override;
    // ProgramClockOutput
    void didTick(ProgramClock& clock, const ProgramTick& tick) override;

private:
    const std::shared_ptr<AudioPlaybackEngine> player_;
    mutable std::mutex lock_;
    bool enabled_ = false;
};

}  // namespace velmorant
