#pragma once
// A listener of the Program bus. Called on whichever thread published or switched; an
// implementation must return quickly.
#include "program/ProgramFrame.h"
#include "program/ProgramSource.h"

namespace velmorant {

class ProgramBus;

class ProgramOutput {
public:
    virtual ~ProgramOutput() = default;
    /// A picture was published on Program (overlays already drawn).
    virtual void didOutputFrame(ProgramBus& bus, const ProgramFrame& frame) = 0;
    /// A sound packet of the source on Program.
    virtual void didOutputAudio(ProgramBus& bus, const ProgramAudio& audio) = 0;
    /// Program changed source.
    virtual void didSwitchTo(ProgramBus& bus, ProgramSource source) = 0;
    /// The source on Program reports a break in its sound (a seek, a jump, a restart).
    virtual void programBusAudioDiscontinuity(ProgramBus& bus) = 0;
};

}  // namespace velmorant
