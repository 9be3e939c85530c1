#pragma once
// The command strip: one row of deck commands under the delay band, from left to right the
// points cluster (edit and clip points), the marker button, the now-playing readout and the
// safety rail. It never wraps or scrolls and has one fixed height; as the deck narrows it steps
// through the fold steps and shows the first whose row fits (`CommandStripLayout::chooseStep`).
//
// Natural widths come from a hidden prototype row, set to each step in turn and measured; they
// are kept until the content, the deck's compactness, the font or the visible row's size
// hints change, so a plain resize only compares numbers. The strip owns whether the edit
// history is shown, so the flag outlives a change of step.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/deck/model/CommandStripLayout.h"
#include "ui/deck/model/DeckLayout.h"

namespace velmorant {

class AppState;
class ClipPointsGroup;
class EditPointsGroup;
class MarkButton;
class NowPlaying;
class SafetyRail;

class CommandStrip final : public QWidget, public DeckEnvironmentReader {
public:
    explicit CommandStrip(AppState& state, QWidget* parent = nullptr);
    ~CommandStrip() override;

    EditPointsGroup* editPoints() const;
    ClipPointsGroup* clipPoints() const;
    MarkButton* markButton() const;
    NowPlaying* nowPlaying() const;
    SafetyRail* safetyRail() const;
    /// The edit and clip groups laid over each other.
    QWidget* pointsCluster() const;
    /// The part left of the rail, which gives way to it at `smallControls`.
    QWidget* leftPart() const;
    bool showsHistory() const { return showsHistory_; }

    StripStep step() const { return step_; }
    const StripContent& content() const { return content_; }
    bool compact() const { return compact_; }
    void setCompact(bool compact);
    void setDeckEnvironment(const DeckLayoutEnv& environment) override { setCompact(environment.compact); }

    /// The natural width of the row at `step` (of the measuring row when `worstCase`), measured
    /// once and kept.
    int naturalWidth(StripStep step, bool worstCase);
    /// Rows measured since the strip was made (a kept width is not measured again).
    int measurements() const { return measurements_; }
    /// Forgets the kept widths and chooses again.
    void invalidateWidths();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row;
    void contentChanged();
    /// Chooses the step for the current width and applies it to the visible row.
    void choose();

    AppState& state_;
    bool showsHistory_ = false;
    bool compact_ = false;
    StripContent content_;
    StripStep step_ = StripStep::full;
    std::unique_ptr<Row> row_;
    std::unique_ptr<Row> prototype_;
    std::array<std::optional<int>, 2 * StripSteps::allCases.size()> widths_;
    int measurements_ = 0;
    bool choosing_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
