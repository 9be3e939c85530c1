#pragma once
// The band across the deck that brackets the program delay: the input clock on the left,
// Program as viewers see it (and the playhead) on the right, and in the centre the delay's
// switch, figure, state, set-delay button, nudges and the way out of the delay, over a detail
// row with the metrics line and the distance bar. The band lays its children out itself so
// that the last text baselines of its clocks, figure and centre row share one line. It holds no
// delay state; the popover's presentation is its only state. Clock ticks redraw only the clock
// leaves, the figure and the metrics; the band and its chips never.
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/delay/DelayPopover.h"
#include "ui/delay/model/BandModelWatch.h"
#include "ui/delay/model/BandParts.h"
#include "ui/delay/model/DelayModelWatch.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace velmorant {

class AlertsModel;
class AppSettings;
class BandLeaf;
class CapsuleButton;
class Clocks;
class DelayDistanceBar;
class DelayEditsModel;
class DelayMetricsLine;
class DelayNudges;
class DelayPopover;
class DelayQueries;
class DelaySwitch;
class EngineModelCalls;
class FootageQueries;
class OpacityFade;
class OperatorActions;
class Popover;
class ProgramBusRow;
class ProgramStatusQueries;
class ReplayActionsModel;
class SafetyBadgeView;
struct DeckSectionState;
struct ProgramState;
struct RecordingState;
struct ReplayState;

/// What the band reads, follows and asks itself (the clocks, the delay's figures and texts'
/// values, the deck's head, the footage, the operator's actions), and its children's sources:
/// the Program chips (whose watch is the band's), the switch, metrics line and distance bar,
/// and the popover.
struct BracketBandSources {
    ProgramBusSources bus;
    DelayFeedSources delay;
    DelayPopoverSources popover;
    Clocks& clocks;
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const DelayQueries& queries;
    const EngineModelCalls& model;
    const FootageQueries& footage;
    ProgramState& program;
    RecordingState& recording;
    ReplayState& replay;
    DeckSectionState& sections;
    DelayEditsModel& edits;
    ReplayActionsModel& replayModel;
    AlertsModel& alerts;
    AppSettings& settings;

    template <class Model>
    static BracketBandSources of(Model& model) {
        return {ProgramBusSources::of(model),
                DelayFeedSources::of(model),
                DelayPopoverSources::of(model),
                model.clocks,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model.delayEditsModel,
                model.replayModel,
                model.alertsModel,
                model.settings()};
    }
};

class BracketBand : public QWidget {
public:
    static constexpr int defaultSideMaxWidth = 320;

    /// `openSettings` opens the Settings window (the popover's drive-space note offers it).
    explicit BracketBand(const BracketBandSources& sources, QWidget* parent = nullptr,
                         std::function<void()> openSettings = {}, int sideMaxWidth = defaultSideMaxWidth);
    /// The same over the application's model, which is all of those parts.
    template <class Model>
        requires WholeModelFor<Model, BracketBandSources>
    explicit BracketBand(Model& model, QWidget* parent = nullptr, std::function<void()> openSettings = {},
                         int sideMaxWidth = defaultSideMaxWidth)
        : BracketBand(BracketBandSources::of(model), parent, std::move(openSettings), sideMaxWidth) {}
    ~BracketBand() override;

    void setCompact(bool compact);
    bool compact() const { return compact_; }
    const BandTexts& texts() const { return texts_; }

    // The popover: a click on the figure or the set-delay button flips it; a request opens it.
    bool isDelayPopoverPresented() const;
    bool popoverForcesProgram() const { return forcesProgram_; }
    void togglePopover();
    void requestPopover(bool program);
    DelayPopover* popover() const;

    BandLeaf* inputClock() const { return inputValue_; }
    BandLeaf* programClock() const { return programValue_; }
    BandLeaf* playheadClock() const { return playheadValue_; }
    BandLeaf* figure() const { return figure_; }
    QLabel* inputLabel() const { return inputLabel_; }
    QLabel* figureLabel() const { return figureLabel_; }
    QLabel* programLabel() const { return programLabel_; }
    QLabel* detailLabel() const { return detailLabel_; }
    QLabel* playheadLabel() const { return playheadLabel_; }
    ProgramBusRow* busRow() const { return busRow_; }
    DelaySwitch* delaySwitch() const { return switch_; }
    DelayNudges* nudges() const { return nudges_; }
    DelayMetricsLine* metricsLine() const { return metrics_; }
    DelayDistanceBar* distanceBar() const { return bar_; }
    SafetyBadgeView* safetyBadge() const { return badge_; }
    CapsuleButton* goToProgramButton() const { return go_; }
    QToolButton* buildingLabel() const { return building_; }
    QToolButton* setDelayButton() const { return setDelay_; }
    QPushButton* leaveButton() const { return leave_; }
    /// The centre row's rect, where the popover hangs.
    QWidget* centreAnchor() const { return anchor_; }
    /// The y of the band's value line.
    int valueLine() const { return valueLine_; }
    int paints() const { return paints_; }
    /// How many times the band laid its children out.
    int layouts() const { return layouts_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Measure;
    void refresh();
    void applyFonts();
    Measure measure() const;
    void relayout();
    void closePopover();
    void buildPopoverContent();

    BracketBandSources sources_;
    std::function<void()> openSettings_;
    int sideMaxWidth_;
    bool compact_ = false;
    BandTexts texts_;
    bool hasTexts_ = false;

    QLabel* inputLabel_;
    BandLeaf* inputValue_;
    QLabel* playheadLabel_;
    BandLeaf* playheadValue_;
    ProgramBusRow* busRow_;
    QLabel* programLabel_;
    BandLeaf* programValue_;
    QLabel* switchLabel_;
    DelaySwitch* switch_;
    QLabel* figureLabel_;
    BandLeaf* figure_;
    SafetyBadgeView* badge_;
    CapsuleButton* go_;
    QToolButton* building_;
    QToolButton* setDelay_;
    DelayNudges* nudges_;
    QPushButton* leave_;
    QWidget* detail_;
    QLabel* detailLabel_;
    DelayMetricsLine* metrics_;
    DelayDistanceBar* bar_;
    QWidget* anchor_;
    /// The playhead stack fades in 0.15 s; the state element (badge, Go To Program, Building) in 0.2 s.
    std::vector<OpacityFade*> playheadFades_;
    OpacityFade* badgeFade_;
    OpacityFade* goFade_;
    OpacityFade* buildingFade_;

    QPointer<Popover> popover_;
    QPointer<DelayPopover> content_;
    bool forcesProgram_ = false;
    int valueLine_ = 0;
    int paints_ = 0;
    int layouts_ = 0;
    std::vector<Connection> connections_;
    Connection figureClicks_;
};

}  // namespace velmorant
