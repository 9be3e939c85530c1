#pragma once
// What the Preview monitor shows, worked out from plain model values: its mode, header, picture,
// tally, slate, header controls and what lies over the picture. No widgets; the monitor gathers
// the values from the model and applies what `derive` gives.
#include <functional>
#include <optional>
#include <string>

#include "base/Uuid.h"
#include "capture/CaptureState.h"
#include "capture/SignalStatus.h"
#include "control/DeckFocus.h"
#include "media/MediaCue.h"
#include "program/ProgramSource.h"
#include "program/SwitcherState.h"
#include "ui/kit/model/TallyBadge.h"
#include "ui/stage/model/MonitorChannel.h"
#include "ui/stage/model/MonitorHeader.h"
#include "ui/stage/model/MonitorSlate.h"
#include "ui/stage/model/MonitorTally.h"

namespace velmorant {


struct PreviewMonitorInputsFull {
    std::optional<MediaCue> mediaPreviewCue;
    bool programDelayEnabled = false;
    bool switcherPreviewOnMonitor = false;
    DeckFocus deckFocus = DeckFocus::program;
    /// The archive's name while an archive recording is open.
    std::optional<std::string> archiveName;
    bool deckIsParked = true;
    ProgramSource programSource = ProgramSource::live;
    bool programIsOnAir = false;
    std::optional<Uuid> switcherPreviewID;
    /// The switcher's input with the Preview id, when there is one.
    std::optional<SwitcherInputState> switcherPreviewInput;
    std::optional<SwitcherMediaCue> switcherMediaCue;
    /// Input 1 and its recording.
    bool hasDevice = false;
    std::string deviceName;
    std::string inputName;
    CaptureState captureState;
    CaptureState monitorState;
    SignalStatus::Kind signal = SignalStatus::Kind::unknown;
    SignalStatus::Kind monitorSignal = SignalStatus::Kind::unknown;
    /// The media preview player's item and whether it can be played.
    std::optional<Uuid> mediaPreviewAssetID;
    bool mediaPreviewUnplayable = false;
    bool hasReplayAngleChoices = false;
    TallyBadge::Kind tallyKind = TallyBadge::Kind::noOutput;
    std::string emergencyBadgeTitle;
    std::optional<std::string> stageBadgeHelp;
    bool operator==(const PreviewMonitorInputsFull&) const = default;
};

namespace PreviewMonitorRules {

using Inputs = PreviewMonitorInputsFull;
enum class Mode { live, review, replay, archive, media, switcher };

/// What the slate buttons and header buttons do.
struct Actions {
    std::function<void()> selectInput, openProject, startRecording;
};

struct ViewState {
    Mode mode = Mode::live;
    bool replayIsOnProgram = false;
    MonitorHeader header;
    MonitorTally tally = MonitorTally::preview;
    MonitorChannel channel = MonitorChannel::live;
    /// The picture's identity: a new surface whenever it changes.
    std::optional<Uuid> videoIdentity;
    std::string accessibilityValue;
    std::optional<MonitorSlate> slate;
    /// The mode picker beside the title (while the program delay is enabled).
    bool showsModePicker = false;
    // Header trailing controls.
    bool showsAnglePicker = false;
    std::optional<TallyBadge> badge;
    bool showsMediaTime = false;
    bool showsNotOnAir = false;
    bool showsCloseArchive = false;
    // Over the picture.
    bool showsScrubBar = false;
    bool showsLivePiP = false;
    bool livePiPCompact = false;
    bool showsChipCluster = false;
    bool showsTransportChip = false;
    bool transportCaution = false;
    bool showsSwitcherCueBar = false;
    bool operator==(const ViewState&) const = default;
};

inline constexpr const char* previewHelp =
    "Preview: what goes Live next. Viewers never see it until you Cut or Take it.";
inline constexpr const char* inspectHelp =
    "Inspect: the recording at the playhead, for editing or replay. Viewers never see it.";

Mode mode(const Inputs& in);
ViewState derive(const Inputs& in, bool compact, const Actions& actions = {});
/// The slate for the model values (none when the picture speaks for itself).
std::optional<MonitorSlate> slate(const Inputs& in, Mode mode, const Actions& actions = {});
std::optional<MonitorSlate> mediaSlate(const Inputs& in, const MediaCue& cue);
/// The replay subtitle: "Vazaro " and the offset from live; "--:--" when it is not finite.
std::string replaySubtitle(double offsetFromLiveSeconds);
/// What is announced when the deck focus becomes `focus`.
const char* spokenMode(DeckFocus focus);

}  // namespace PreviewMonitorRules

}  // namespace velmorant
