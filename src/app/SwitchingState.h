#pragma once
// The switcher's mirror in the model: its inputs, Preview and Live, and the media inputs on
// Preview and Live. The switcher is taken from the switcher service's state as it tells it; the
// engine coordinator writes the media inputs. Main thread only. Queries that also read the settings take them.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/ModelProperty.h"
#include "base/Uuid.h"
#include "capture/CaptureDeviceID.h"
#include "ingest/srt/SRTInputSetting.h"
#include "program/SwitcherInputSetting.h"
#include "program/SwitcherState.h"
#include "recording/RecordedInput.h"

namespace velmorant {

class AppSettings;

struct SwitchingState {
    ModelProperty<SwitcherState> switcher;
    /// The media input on the switcher's Preview, and the one that is live.
    ModelProperty<std::optional<SwitcherMediaCue>> switcherMediaCue, switcherLiveMediaCue;

    /// Mirrors the switcher as the switcher service told it; the same state again writes nothing.
    void take(const SwitcherState& published);

    /// There is something to switch: two or more inputs, or a single input waiting on Preview
    /// with nothing Live.
    bool switcherCanSwitch() const;
    /// The input with that number, or with that id (none for none).
    std::optional<SwitcherInputState> switcherInput(int64_t number) const;
    std::optional<SwitcherInputState> switcherInput(const std::optional<Uuid>& id) const;
    /// The replay input is on Program or being transitioned to it.
    bool replayTileOnAir() const;
    /// The inputs offered for the recorded-input choice: all but the replay input, in order.
    std::vector<SwitcherInputState> inputsThatCanRecord() const;

    // ---- The switcher's inputs as `settings` store them.

    /// The input chosen to be recorded; none when it is not one of the switcher's.
    std::optional<SwitcherInputState> recordedInput(const AppSettings& settings) const;
    /// Whether the input with this id is recorded on its own for replay: input 1 by its own flag,
    /// the others by their stored entries; false for an id stored nowhere.
    static bool recordsForReplay(const AppSettings& settings, const Uuid& id);
    /// The camera angles: the inputs that have a recording of their own (`recorded`) and are
    /// still picked to be recorded on their own for replay, in input order.
    std::vector<SwitcherInputState> replayAngleChoices(const AppSettings& settings,
                                                       const std::vector<RecordedInput>& recorded) const;
    /// The stored entry of the input with this id.
    static std::optional<SwitcherInputSetting> switcherInputSetting(const AppSettings& settings, const Uuid& id);
    /// The stored SRT input behind an SRT capture device.
    static std::optional<SRTInputSetting> srtInput(const AppSettings& settings, const CaptureDeviceID& deviceID);
};

}  // namespace velmorant
