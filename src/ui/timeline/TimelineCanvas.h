#pragma once
// The drawing and input surface of the editing timeline. Each evaluation (on every model change
// it reads and on every clock tick) lays out the window, makes a fresh scene, and hands it to the
// redraw gate; only an admitted drawing schedules a paint, and a paint shows the admitted scene
// alone, so neither an expose nor a resize slips a new scene past the gate. The pointer
// handlers work on the geometry of the fresh scene: drags per editing tool, trims of removed
// ranges, markers, hover (which never repaints), wheel and pinch, and the cut menu. The canvas is
// one element to assistive technology: "Timeline", its summary as value, a one-second
// adjustment and named actions. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointF>

#include "base/Connection.h"
#include "base/FrameRange.h"
#include "base/WholeModelFor.h"
#include "ui/timeline/TimelineDrawingView.h"
#include "ui/timeline/model/TimelineEditing.h"
#include "ui/timeline/model/TimelineNavigator.h"
#include "ui/timeline/model/TimelineScene.h"
#include "ui/timeline/model/TimelineSpeech.h"
#include "ui/timeline/model/TimelineViewport.h"

class QMenu;
class QGestureEvent;
class QNativeGestureEvent;

namespace velmorant {

class Clocks;
class DelayEditsModel;
class DelayQueries;
class EngineModelCalls;
class FootageQueries;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
class AppSettings;
class TimelineInteraction;
struct DeckSectionState;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct ReplayState;
struct StreamingState;

/// What the canvas reads and acts on: the operator's commands, Program's status (the edit list,
/// the blade's refusal), the edit's queries (where a drop lands, the cursor, the duration), the
/// footage, whether Program airs or builds, the sidebar and the tool, the recording, Program's
/// state, the replay player, the replay's points and markers, the edit's fields and the clocks;
/// and what only moves the drawing through the model's answers: the streams and outputs (whether
/// Program airs) and the delay's settings (whether it builds, Up Next, the bypass note).
struct TimelineCanvasSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const DelayQueries& delay;
    const FootageQueries& footage;
    const EngineModelCalls& air;
    DeckSectionState& deck;
    RecordingState& recording;
    ProgramState& program;
    ReplayState& player;
    ReplayActionsModel& replay;
    DelayEditsModel& edits;
    Clocks& clocks;
    StreamingState& streaming;
    OutputsState& outputs;
    AppSettings& settings;

    /// Each part is one of the model's.
    template <class Model>
    static TimelineCanvasSources of(Model& model) {
        return {model, model, model, model, model, model, model, model, model, model.replayModel,
                model.delayEditsModel, model.clocks, model, model, model.settings()};
    }
    /// The parts a scene is read from.
    TimelineSceneSources scene() const {
        return {footage, replay, clocks, deck, player, edits, program, recording, air, status};
    }
};

class TimelineCanvas : public TimelineDrawingView {
    Q_OBJECT
public:
    /// Asks for the thumbnails of `request`.
    using ThumbnailRequester = std::function<void(const TimelineThumbnailRequest& request)>;

    static constexpr const char* accessibleName = "Timeline";
    static constexpr const char* accessibleHint =
        "Adjust to move one second. Use the Actions rotor to set points, jump between markers, or blade.";
    static constexpr const char* restoreCutTitle = "Restore This Cut";
    static constexpr const char* restoreCutHelp =
        "Restore This Cut. What has not aired plays again; the full recording always kept it.";

    TimelineCanvas(const TimelineCanvasSources& sources, TimelineInteraction& interaction,
                   TimelineFraming preference, QWidget* parent = nullptr);
    /// The same over the whole model.
    template <class Model>
        requires WholeModelFor<Model, TimelineCanvasSources>
    TimelineCanvas(Model& model, TimelineInteraction& interaction, TimelineFraming preference,
                   QWidget* parent = nullptr)
        : TimelineCanvas(TimelineCanvasSources::of(model), interaction, preference, parent) {}
    ~TimelineCanvas() override;

    /// Where the gestures read and act; none: the model. Not owned.
    void setEditTarget(TimelineEditTarget* target);
    TimelineEditTarget& editTarget() const { return *target_; }
    /// Replaces the asking of the data source's thumbnail service (tests).
    void setThumbnailRequester(ThumbnailRequester requester) { thumbnailRequester_ = std::move(requester); }
    void setHelpText(std::string text);
    /// No footage to show: no tooltip, and hidden from assistive technology.
    void setEmpty(bool empty);
    bool isEmpty() const { return empty_; }
    void setLanes(const TimelineLaneLayout& lanes);
    void setPreference(TimelineFraming preference);
    void setOnSelectFraming(std::function<void(TimelineFraming)> select) { onSelectFraming_ = std::move(select); }

    /// Viewport, scene, signature and gate; a paint follows only when the gate admits.
    void evaluate();
    /// The scene of the last evaluation and the geometry the pointer handlers use.
    const TimelineScene& freshScene() const { return fresh_; }
    const TimelineGeom& geom() const { return geom_; }
    TimelineFramingMode lastMode() const { return lastMode_; }
    TimelineGestures& gestures() { return *gestures_; }

    /// The spoken summary (only while the canvas has frames) and the named actions.
    std::string accessibilitySummary() const;
    std::vector<TimelineActionItem> accessibilityActions() const;
    void perform(TimelineAction action);
    /// The cut menu for a right-click at `position`: one action restoring the removed range
    /// there, or none.
    std::unique_ptr<QMenu> makeCutMenu(QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void requestThumbnails(const TimelineScene& scene, const std::string& key);
    void nativeGesture(QNativeGestureEvent* event);
    void gesture(QGestureEvent* event);
    void showResizeCursor(bool resize);
    void announceSummary();

    TimelineCanvasSources sources_;
    TimelineInteraction& interaction_;
    TimelineFraming preference_;
    TimelineLaneLayout lanes_;
    std::unique_ptr<TimelineEditTarget> modelTarget_;
    TimelineEditTarget* target_;
    std::unique_ptr<TimelineGestures> gestures_;
    std::optional<TimelineNavigator> navigator_;
    ThumbnailRequester thumbnailRequester_;
    std::function<void(TimelineFraming)> onSelectFraming_;
    std::string helpText_;
    bool empty_ = false;

    TimelineScene fresh_;
    TimelineGeom geom_;
    TimelineFramingMode lastMode_ = TimelineFramingMode::latest;
    PinchMagnification pinch_;
    /// Where the press of the drag in progress was; none between drags.
    std::optional<QPointF> pressAt_;
    std::string spokenSummary_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
