#pragma once
// The deck area of the main window, between the toolbar and the inspector shelf: the stage, the
// fixed rows (input tiles, bracket band, command strip), the timeline row with the optional
// docked mixer, and the status bar along the bottom edge. Its geometry comes from `computeDeck`
// in one pass at every resize; it pushes the deck values (compact, stage width and limit) to the
// views inside that read them, owns the operator's three sizes with their handles, and opens
// shelf tabs for the status bar.
#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "base/Connection.h"
#include "ui/deck/CommandStrip.h"
#include "ui/deck/model/DeckLayout.h"
#include "ui/delay/BracketBand.h"
#include "ui/status/StatusBar.h"
#include "ui/timeline/EditingTimelineView.h"
#include "ui/deck/model/DeckSizing.h"
#include "ui/deck/StageView.h"
#include "ui/kit/model/ShelfTab.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/tiles/InputsBar.h"

class QVariantAnimation;

namespace velmorant {

class AppState;
class DeckResizeHandle;
class StageTimelineDivider;
class OverlayBar;

class DeckSurface : public QWidget {
public:
    struct Options {
        /// Opens a shelf tab; without one the sidebar shows the section of the tab's name.
        std::function<void(ShelfTab)> onOpenTab;
        /// Whether a recording exists (the timeline then needs more room); none: the model's.
        std::function<bool()> hasRecording;
        /// The snapshot placeholders instead of live pictures; none: as the run mode says.
        std::optional<bool> placeholderPictures;
        /// Opens and closes the audio mixer's own window (for the docked mixer's window button).
        std::function<void()> openMixerWindow;
        std::function<void()> closeMixerWindow;
        /// Opens the application's settings (the docked mixer's master strip links there).
        std::function<void()> openSettingsWindow;
    };

    DeckSurface(AppState& state, Options options, QWidget* parent = nullptr);
    ~DeckSurface() override;

    const DeckLayout& deckLayout() const { return layout_; }
    const DeckLayoutEnv& environment() const { return layout_.env; }
    DeckSizing& sizing() { return sizing_; }
    /// How often the deck laid itself out (for tests: a layout never asks for another).
    int layoutCount() const { return layoutCount_; }

    /// Lays the deck out again from its size, the stored sizes and the rows' hints; pushes the
    /// deck values to the views that read them.
    void relayout();
    /// Reads the stored sizes and the recording flag again, then lays out.
    void refresh();
    /// Opens `tab` through the caller's action, else selects the sidebar section of its name
    /// (written only when the sidebar shows another section).
    void openTab(ShelfTab tab);

    StageView* stage() const { return stage_; }
    InputsBar* inputsBar() const { return inputs_; }
    OverlayBar* overlayBar() const { return overlayBar_; }
    BracketBand* bracketBand() const { return bracketBand_; }
    EditingTimelineView* timeline() const { return timeline_; }
    AudioMixerView* mixer() const { return mixer_; }
    /// None while operator mode is on.
    StatusBar* statusBar() const;
    DeckResizeHandle* inputsHandle() const { return inputsHandle_; }
    /// None unless the mixer is docked and not collapsed.
    DeckResizeHandle* mixerHandle() const;
    StageTimelineDivider* divider() const { return divider_; }
    /// The rows' move to the layout of a new operator mode, none before the first (tests move
    /// it to its end).
    QVariantAnimation* rowsMotion() const { return rowsMotion_; }

    /// The smallest deck: the stage keeps its least height above the fixed rows, the timeline's
    /// room and the status bar, and no row is narrower than it can give way to. A window keeps
    /// at least this (with what it shows beside the deck).
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void operatorModeChanged();
    /// A recording came or went: the timeline's room, and so the stage limit, changes.
    void recordingChanged();
    DeckMeasures measures() const;
    /// Puts every area where `shown` has it.
    void placeAreas(const DeckLayout& shown);
    /// The layout drawn now: the computed one, or on the way to it while the rows move.
    DeckLayout shownLayout() const;

    AppState& state_;
    Options options_;
    DeckSizing sizing_;
    DeckLayout layout_;
    bool operatorMode_ = false;
    bool hasRecording_ = false;
    int layoutCount_ = 0;

    StageView* stage_;
    InputsBar* inputs_;
    OverlayBar* overlayBar_;
    BracketBand* bracketBand_;
    CommandStrip* commandStrip_;
    EditingTimelineView* timeline_;
    AudioMixerView* mixer_;
    StatusBar* statusBar_;
    QVariantAnimation* statusBarFade_ = nullptr;
    QVariantAnimation* rowsMotion_ = nullptr;
    /// Where the areas stood when the rows began to move.
    DeckLayout movedFrom_;
    DeckResizeHandle* inputsHandle_;
    DeckResizeHandle* mixerHandle_;
    StageTimelineDivider* divider_;
    Connection operatorModeConnection_;
    Connection inputsHeightConnection_;
    Connection mixerPlacementConnection_;
    Connection mixerCollapsedConnection_;
    Connection stageHeightConnection_;
    Connection engineConnection_;
    Connection archiveConnection_;
};

}  // namespace velmorant
