#pragma once
// The deck controls laid over the Preview monitor: the Edit/Vazaro mode picker, the playhead
// timecode and transport chips, the Preview media time and the Preview scrub bar. Each listens
// to the model values it reads, derives its texts through `PreviewControlRules` and touches Qt
// only for what changed. Main thread only.
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QSlider>
#include <QWidget>

#include "audio/MonitorOutputChooser.h"
#include "base/Connection.h"
#include "ui/stage/model/PreviewControlRules.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace velmorant {

class Clocks;
class HUDSurface;
class MediaModel;
class OperatorActions;
class ReplayActionsModel;
class ScrubHold;
class SegmentedControl;
class SoloButton;
struct DeckSectionState;
struct DeckValues;
struct MediaState;
struct RecordingState;
struct ReplayState;

/// The deck's values as the model gathers them now; the chips read the playhead through it.
using DeckValuesReader = std::function<DeckValues()>;

/// A media position slider in milliseconds: each change the operator makes sets the scrub hold
/// and then seeks (no throttling); pressing and releasing drive the hold's 0.3 s wait. Values
/// the bar shows never count as the operator's changes.
class MediaScrubSlider : public QSlider {
public:
    MediaScrubSlider(ScrubHold& hold, std::function<void(double seconds)> seek, QWidget* parent = nullptr);
    /// Shows the range and value (the value stays where the pointer put it during a drag).
    void show(const PreviewControlRules::MediaSlider& slider);

private:
    ScrubHold& hold_;
    std::function<void(double)> seek_;
    bool applying_ = false;
};

/// Switches the deck between Edit and Vazaro: a segmented control of two segments; a click asks
/// the model, which may refuse, and the control then shows the model's value again.
class ModePicker : public QWidget {
public:
    static constexpr const char* help =
        "Mode (Tab). Edit cuts the delay before it airs; Vazaro scrubs the recording and feeds the Vazaro source.";

    /// `actions` sets the focus; `sections` holds the focus and the sidebar the buttons show.
    ModePicker(OperatorActions& actions, DeckSectionState& sections, QWidget* parent = nullptr);
    /// Segment 0 is Edit, 1 is Vazaro.
    SegmentedControl* segments() const { return segments_; }

private:
    void choose(int index);
    void sync();

    OperatorActions& actions_;
    DeckSectionState& sections_;
    SegmentedControl* segments_;
    std::vector<Connection> connections_;
};

/// The deck playhead's timecode on a HUD chip.
class HeadTimecodeChip : public QWidget {
public:
    /// `deck` gives the playhead; the others are what changes it: the clock positions, the
    /// recording, the players, the archive and the review, the focus and the sidebar.
    HeadTimecodeChip(Clocks& clocks, RecordingState& recording, ReplayState& players, ReplayActionsModel& replayActions,
                     DeckSectionState& sections, DeckValuesReader deck, bool compact, QWidget* parent = nullptr);
    const PreviewControlRules::TimecodeChip& shown() const { return shown_; }
    QLabel* label() const { return label_; }
    void refresh();

private:
    void clockTick();

    Clocks& clocks_;
    DeckValuesReader deck_;
    QLabel* label_;
    PreviewControlRules::TimecodeChip shown_;
    /// The clock positions the chip read last; a tick that moved none of them costs nothing.
    std::optional<int64_t> seenFrames_[3];
    bool applied_ = false;
    std::vector<Connection> connections_;
};

/// Whether the deck plays and at what speed, on a HUD chip.
class TransportChip : public QWidget {
public:
    /// `deck` gives whether the deck plays and its speed; the players, the archive, the focus and
    /// the sidebar are what changes them.
    TransportChip(ReplayState& players, ReplayActionsModel& replayActions, DeckSectionState& sections,
                  DeckValuesReader deck, bool caution, bool compact, QWidget* parent = nullptr);
    void setCaution(bool caution);
    const PreviewControlRules::TransportChipState& shown() const { return shown_; }
    QLabel* title() const { return title_; }
    void refresh();

private:
    DeckValuesReader deck_;
    bool caution_;
    QLabel* icon_;
    QLabel* title_;
    PreviewControlRules::TransportChipState shown_;
    bool applied_ = false;
    std::vector<Connection> connections_;
};

/// The position and length of the media cued in Preview, following the scrub while there is one.
class PreviewMediaTime : public QWidget {
public:
    /// `media` holds the Preview player and its cue; `clocks` its position.
    PreviewMediaTime(MediaState& media, Clocks& clocks, ScrubHold& scrub, bool compact, QWidget* parent = nullptr);
    const PreviewControlRules::MediaTimeState& shown() const { return shown_; }
    QLabel* label() const { return label_; }
    void refresh();

private:
    MediaState& media_;
    Clocks& clocks_;
    ScrubHold& scrub_;
    QLabel* label_;
    PreviewControlRules::MediaTimeState shown_;
    bool applied_ = false;
    std::vector<Connection> connections_;
};

/// Play/pause, the position slider and Solo for the media cued in Preview. The slider seeks on
/// every change (the player keeps only the latest pending seek) and holds the dragged position
/// in `scrub` until 0.3 s after release. Solo's right click chooses the headphones through
/// `listenOn`, which the bar keeps.
class PreviewScrubBar : public QWidget {
public:
    PreviewScrubBar(OperatorActions& actions, MediaState& media, MediaModel& mediaModel, Clocks& clocks,
                    ScrubHold& scrub, std::unique_ptr<MonitorOutputChooser> listenOn, bool compact,
                    QWidget* parent = nullptr);
    const PreviewControlRules::ScrubBarState& shown() const { return shown_; }
    QToolButton* playButton() const { return play_; }
    QSlider* slider() const { return slider_; }
    SoloButton* soloButton() const { return solo_; }
    void refresh();

private:
    /// The slider alone: what a clock tick or a drag changes.
    void refreshSlider();
    void applySlider(const PreviewControlRules::MediaSlider& next);

    OperatorActions& actions_;
    MediaState& media_;
    MediaModel& mediaModel_;
    Clocks& clocks_;
    ScrubHold& scrub_;
    QToolButton* play_;
    MediaScrubSlider* slider_;
    SoloButton* solo_;
    std::unique_ptr<MonitorOutputChooser> listenOn_;
    PreviewControlRules::ScrubBarState shown_;
    bool applied_ = false;
    std::vector<Connection> connections_;
};

/// A bar's row, filling `owner`, inside a rounded HUD surface forced dark: 8 points between
/// items, 10 left and right, 2 (compact) or 4 top and bottom. Shared by the scrub and media cue
/// bars; the items go into the returned layout, whose widget is the row.
QHBoxLayout* hudBar(QWidget* owner, bool compact);
/// An icon-only borderless button in white whose title is its accessible name.
QToolButton* hudIconButton(QWidget* parent, const char* objectName);
void setHudIcon(QToolButton* button, const std::string& symbol, const std::string& title);

}  // namespace velmorant
