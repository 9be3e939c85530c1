#pragma once
// The left monitor of the stage: what the operator is about to put on air or is inspecting,
// never what viewers see. `derive` works out from plain model values what it shows (its mode),
// its header, picture, tally, slate, header controls and what lies over the picture;
// `PreviewMonitorModel` gathers those values from the model; `PreviewMonitor` is the widget.
//
// The media cued in Preview and its player, whether the deck is parked, and the switcher's media
// cue and whether it can switch come from the model; `Extras` can stand in for them (a value set
// there wins) and holds what the model does not publish yet (the replay angles).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "app/AppState.h"
#include "ui/kit/TallyBadge.h"
#include "ui/stage/model/MonitorChannel.h"
#include "ui/stage/MonitorFrame.h"

class QMenu;
class QToolButton;

namespace velmorant {

class ScrubHold;
class TallyBadgeView;
class VideoSurfaceHost;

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

class PreviewMonitor : public QWidget {
public:
    using Inputs = PreviewMonitorInputsFull;
    enum class Mode { live, review, replay, archive, media, switcher };

    /// What the slate buttons and header buttons do.
    struct Actions {
        std::function<void()> selectInput, openProject, startRecording;
    };

    struct ViewState {
        Mode mode = Mode::live;
        bool replayIsOnProgram = false;
        MonitorFrame::Header header;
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

    static constexpr const char* previewHelp =
        "Preview: what goes Live next. Viewers never see it until you Cut or Take it.";
    static constexpr const char* inspectHelp =
        "Inspect: the recording at the playhead, for editing or replay. Viewers never see it.";

    static Mode mode(const Inputs& in);
    static ViewState derive(const Inputs& in, bool compact, const Actions& actions = {});
    /// The slate for the model values (none when the picture speaks for itself).
    static std::optional<MonitorSlate> slate(const Inputs& in, Mode mode, const Actions& actions = {});
    static std::optional<MonitorSlate> mediaSlate(const Inputs& in, const MediaCue& cue);
    /// The replay subtitle: "Vazaro " and the offset from live; "--:--" when it is not finite.
    static std::string replaySubtitle(double offsetFromLiveSeconds);
    /// What is announced when the deck focus becomes `focus`.
    static const char* spokenMode(DeckFocus focus);

    /// The header's two buttons: nothing without services; Close Archive also nothing without
    /// an open archive.
    static void clearPreview(AppState& state);
    static void closeArchive(AppState& state);

    PreviewMonitor(AppState& state, bool compact, bool placeholderPictures, QWidget* parent = nullptr);
    ~PreviewMonitor() override;

    /// Values that stand in for the model's (set ones win) and those it does not publish yet; a
    /// change redraws.
    struct Extras {
        std::optional<MediaCue> mediaPreviewCue;
        std::optional<Uuid> mediaPreviewAssetID;
        bool mediaPreviewUnplayable = false;
        bool deckIsParked = true;
        bool switcherCanSwitch = false;
        std::optional<SwitcherMediaCue> switcherMediaCue;
        bool hasReplayAngleChoices = false;
        bool operator==(const Extras&) const = default;
    };
    void setExtras(Extras extras);
    const Extras& extras() const { return extras_; }
    /// The model values as the monitor reads them now.
    Inputs inputs() const;
    static Inputs inputsFrom(AppState& state, const Extras& extras);

    void setCompact(bool compact);
    /// Adds the monitor's context-menu entries (the confidence monitors' menu); none: no menu.
    void setContextMenuEntries(std::function<void(QMenu&)> entries) { contextEntries_ = std::move(entries); }
    /// The announcer (the deck speech queue unless set).
    void setSpeech(std::function<void(const std::string&)> say) { say_ = std::move(say); }

    const ViewState& viewState() const { return view_; }
    MonitorFrame* frame() const { return frame_; }
    VideoSurfaceHost* surface() const { return surface_; }
    std::optional<DeckFocus> spokenFocus() const { return spokenFocus_; }
    /// The position the scrub bar is dragged to (the media time follows it).
    std::optional<double> scrub() const;
    void setScrub(std::optional<double> scrub);
    ScrubHold& scrubHold() { return *scrub_; }
    /// Times the monitor derived its view state.
    int derivations() const { return derivations_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return frame_->heightForWidth(width); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void modelChanged();
    /// The slate buttons' operations on the model.
    Actions actions();
    void apply(const ViewState& next);
    QWidget* buildTrailing();
    QWidget* buildOverlay();
    void focusChanged();

    AppState& state_;
    bool compact_;
    bool placeholderPictures_;
    Extras extras_;
    ViewState view_;
    bool applied_ = false;
    MonitorFrame* frame_ = nullptr;
    VideoSurfaceHost* surface_ = nullptr;
    std::optional<DeckFocus> spokenFocus_;
    bool appeared_ = false;
    std::unique_ptr<ScrubHold> scrub_;
    std::optional<Uuid> lastCue_;
    std::function<void(QMenu&)> contextEntries_;
    std::function<void(const std::string&)> say_;
    int derivations_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
