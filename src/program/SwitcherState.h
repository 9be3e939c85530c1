#pragma once
// What the switcher publishes for its input tiles, tally and transition controls: one immutable
// value per change, compared field by field so that observers hear only of real changes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/SwitcherAudioSetting.h"
#include "base/Uuid.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

struct SwitcherInputState {
    Uuid id;
    /// 1-based position in the switcher's inputs; keys 1–8 address inputs by it.
    int64_t number = 0;
    std::string name;
    /// The identity the device reports in its information record.
    CaptureDeviceID deviceID;
    /// The last format the input saw; absent until its first frame, locked signal or detection.
    std::optional<CaptureFormat> format;
    bool hasSignal = false;
    /// Why the input shows no picture ("Disconnected", a device error text); cleared by a frame.
    std::optional<std::string> failure;
    SwitcherAudioSetting audio;

    bool operator==(const SwitcherInputState&) const = default;
};

struct SwitcherState {
    std::vector<SwitcherInputState> inputs;
    std::optional<Uuid> liveID;
    std::optional<Uuid> previewID;
    bool isTransitioning = false;
    /// The switcher composes its own output on a clock instead of passing one input through.
    bool isClocked = false;
    std::optional<CaptureFormat> outputFormat;

    bool operator==(const SwitcherState&) const = default;
};

/// A media input standing on Preview or Live, for the media transport keys and the cue bar.
struct SwitcherMediaCue {
    Uuid inputID;
    std::string name;
    bool isPlaying = false;
    /// Length of the current item in seconds.
    double duration = 0;
    /// A still image: no transport.
    bool isImage = false;

    bool operator==(const SwitcherMediaCue&) const = default;
};

}  // namespace velmorant
