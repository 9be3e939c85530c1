#pragma once
// What a switcher input tells its switcher. The switcher implements it; an input reaches it
// through the connection the switcher makes with `SwitcherInput::connectOwner`, which holds it
// weakly. Every call comes on the thread of the input's device, with no input lock held.
#include <cstdint>
#include <string>

#include "capture/CaptureAudioPacket.h"
#include "capture/CaptureError.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureFrame.h"
#include "capture/SignalStatus.h"

namespace velmorant {

class SwitcherInput;

class SwitcherInputOwner {
public:
    virtual ~SwitcherInputOwner() = default;

    /// A picture, after the input has stored it and published it to its own frame store.
    virtual void inputDidReceiveFrame(const CaptureFrame& frame, SwitcherInput& from) = 0;
    /// A sound packet as the device delivered it, after the input has buffered it.
    virtual void inputDidReceiveAudio(const CaptureAudioPacket& packet, SwitcherInput& from) = 0;
    /// `count` pictures the device lost before they reached the input (they keep their numbers).
    virtual void inputDidLoseFrames(SwitcherInput& input, int64_t count) = 0;
    virtual void inputDidChange(SwitcherInput& input, const SignalStatus& signal) = 0;
    virtual void inputDidDetect(const CaptureFormat& format, SwitcherInput& from) = 0;
    virtual void inputDidFail(SwitcherInput& input, const CaptureError& error) = 0;
    virtual void inputDidWarn(SwitcherInput& input, const std::string& message) = 0;
    virtual void inputWasRemoved(SwitcherInput& input) = 0;
    /// Builds the switcher's state and hands it to its listeners, on the calling thread.
    virtual void publishState() = 0;
};

}  // namespace velmorant
