#pragma once
// The editing timeline in the deck: the bar (while there is a recording), the canvas with the
// lane gutter over its left edge inside a rounded frame (or a message while there are no frames),
// and the footer with the hover readout and either the latest edit receipt or the selection
// text and the tool hint. The view owns what its children share: the interaction state, the
// stored framing and tip flags, the expanded silent lanes and the receipts. It reacts to the
// model's changes that matter to it (a new archive or series, framing, following live, zoom,
// zoom requests, the delay's removed total and edit count, new clip exports) and makes no edit
// itself. A status tick that changes none of what it shows lays nothing out. Main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QVariantMap>
#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "base/WholeModelFor.h"
#include "ui/timeline/EditReceipt.h"
#include "ui/timeline/TimelineBar.h"
#include "ui/timeline/TimelineCanvas.h"
#include "ui/timeline/model/TimelineFraming.h"
#include "ui/timeline/model/TimelineInterfaceSettings.h"
#include "ui/timeline/model/TimelineScene.h"

class QLabel;
class QStackedWidget;
class QPropertyAnimation;

namespace velmorant {

class AppSettings;
class Clocks;
class DeckSpeech;
class DeckTransportControls;
class DelayEditsModel;
class DelayQueries;
class FootageQueries;
class Meters;
class OpacityFade;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
class TimelineDataSource;
class TimelineFooterHint;
class TimelineGutter;
class TimelineHoverReadout;
class TimelineInteraction;
class TimelineNavigator;
struct DeckSectionState;
struct ProgramState;
struct RecordingState;
struct TimelineFramingInputs;

/// What the view hands its bar and canvas, and what it and its footer read and act on: the
/// operator's commands, Program's status, the edit's queries, the footage, the sidebar and the
/// tool, the recording, Program's state, the replay's points and archive, the edit's fields, the
/// settings, the clocks, the meters' channel counts, and `timelineData`, the live recording's
/// timeline data (whose thumbnails are let go while the view is hidden).
struct EditingTimelineViewSources {
    TimelineBarSources bar;
    TimelineCanvasSources canvas;
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const DelayQueries& delay;
    const FootageQueries& footage;
    DeckSectionState& deck;
    RecordingState& recording;
    ProgramState& program;
    ReplayActionsModel& replay;
    DelayEditsModel& edits;
    AppSettings& settings;
    Clocks& clocks;
    Meters& meters;
    std::function<std::shared_ptr<TimelineDataSource>()> timelineData;

    /// Each part is one of the model's.
    template <class Model>
    static EditingTimelineViewSources of(Model& model) {
        return {TimelineBarSources::of(model),
                TimelineCanvasSources::of(model),
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model.replayModel,
                model.delayEditsModel,
                model.settings(),
                model.clocks,
                model.meters,
                [&model] { return model.timelineData; }};
    }
};

class EditingTimelineView final : public QWidget {
public:
    static constexpr int barHeight = 28, canvasMinimumHeight = 138, footerHeight = 16, spacing = 4;
    /// How long the bar and the empty state take to fade in or out.
    static constexpr double presenceFadeSeconds = 0.15;

    /// The message while the footage has no frames, from the live engine's status.
    static std::string emptyMessage(const RecordingState& recording);

    explicit EditingTimelineView(const EditingTimelineViewSources& sources, QWidget* parent = nullptr);
    /// Receipts are spoken through `speech`.
    EditingTimelineView(const EditingTimelineViewSources& sources, DeckSpeech& speech, QWidget* parent = nullptr);
    /// The same two over the whole model.
    template <class Model>
        requires WholeModelFor<Model, EditingTimelineViewSources>
    explicit EditingTimelineView(Model& model, QWidget* parent = nullptr)
        : EditingTimelineView(EditingTimelineViewSources::of(model), parent) {}
    template <class Model>
        requires WholeModelFor<Model, EditingTimelineViewSources>
    EditingTimelineView(Model& model, DeckSpeech& speech, QWidget* parent = nullptr)
        : EditingTimelineView(EditingTimelineViewSources::of(model), speech, parent) {}
    ~EditingTimelineView() override;

    /// The deck's compact flag.
    void setCompact(bool compact);
    /// Whether the view's window is shown as active (a zoom request reaches only that one);
    /// none: the window's own state.
    void setActiveCheck(std::function<bool()> isActive) { isActive_ = std::move(isActive); }

    bool isArchive() const;
    std::array<bool, 2> silentLanes() const;
    const std::set<int>& expandedSilentLanes() const { return expanded_; }
    /// The canvas's help text now.
    std::string helpText() const;
    /// Sets the stored framing, forgets an archive's right edge and follows live again.
    void selectFraming(TimelineFraming framing);

    // Change handlers, public so that tests can call them in either order.
    void zoomChanged(double oldSeconds, double newSeconds);
    void zoomRequested(const QVariantMap& request);
    void archiveReset();

    TimelineInterfaceSettings& interfaceSettings() { return settings_; }
    EditReceipts& receipts() { return *receipts_; }
    TimelineInteraction& interaction() { return *interaction_; }
    TimelineBar* bar() const { return bar_; }
    TimelineCanvas* canvas() const { return canvas_; }
    TimelineGutter* gutter() const { return gutter_; }
    TimelineHoverReadout* hoverReadout() const { return readout_; }
    DeckTransportControls* transport() const;
    QLabel* emptyState() const { return empty_; }
    /// The fades of the bar and of the empty state (tests move them to their ends).
    OpacityFade* barFade() const { return barFade_; }
    OpacityFade* emptyStateFade() const { return emptyFade_; }
    QStackedWidget* footerStack() const { return stack_; }
    EditReceiptRow* receiptRow() const { return receiptRow_; }
    QLabel* selectionLabel() const { return selection_; }
    TimelineFooterHint* footerHint() const { return hint_; }
    /// How often the canvas area laid out its children.
    int areaLayouts() const { return areaLayouts_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TimelineNavigator navigator();
    /// What the framing reads now, with `interaction` (none: its initial values).
    TimelineFramingInputs framingInputs(const TimelineInteraction* interaction) const;
    void tintEmptyState();
    void connectModel();
    void refreshPresence();
    void refreshLanes();
    void refreshHelp();
    /// The selection line in caution ink under Program focus, replay ink otherwise.
    void tintSelection();
    void refreshFooter();
    void refreshMode();
    void refreshTips();
    void layoutArea();
    void placeRows();
    void receiptChanged();

    EditingTimelineViewSources sources_;
    TimelineInterfaceSettings settings_;
    std::unique_ptr<TimelineInteraction> interaction_;
    std::unique_ptr<EditReceipts> receipts_;
    std::function<bool()> isActive_;
    std::set<int> expanded_;

    TimelineBar* bar_;
    QWidget* area_;
    TimelineCanvas* canvas_;
    TimelineGutter* gutter_;
    QLabel* empty_ = nullptr;
    QWidget* frame_;
    QWidget* footer_;
    TimelineHoverReadout* readout_;
    QStackedWidget* stack_;
    EditReceiptRow* receiptRow_;
    QWidget* selectionPage_;
    QLabel* selection_;
    TimelineFooterHint* hint_;
    QPropertyAnimation* fade_ = nullptr;
    OpacityFade* barFade_ = nullptr;
    OpacityFade* emptyFade_ = nullptr;

    // The previous values the change handlers compare with.
    TimelineFraming framing_;
    std::optional<Uuid> archiveSeries_;
    double zoomSeconds_ = 0;
    int64_t removedFrames_ = 0, editCount_ = 0;
    std::optional<Uuid> liveSeries_;
    size_t pendingExports_ = 0;
    // What is shown, so that an unchanged reading touches nothing.
    std::optional<bool> shownRecording_, shownFrames_;
    std::string shownEmpty_, shownHelp_, shownSelection_;
    std::optional<TimelineLaneLayout> shownLanes_;
    int shownPage_ = -1;
    int areaLayouts_ = 0;
    ConnectionBag connections_;
};

}  // namespace velmorant
