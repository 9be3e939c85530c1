#pragma once
// The footer's one line of guidance. The rule is `TimelineHint::hint` of the model library;
// `TimelineFooterHint` reads its context whenever what it depends on changes and draws it on one
// line, cut at its end only when the footer has no room for the whole line. Main thread.
#include <functional>
#include <optional>

#include <QLabel>

#include "base/Connection.h"
#include "ui/timeline/model/TimelineHint.h"

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
class ReplayActionsModel;
struct DeckSectionState;
struct ProgramState;

class TimelineFooterHint final : public QLabel {
public:
    /// The hint's context with the footer's tip flags, read by the parent from the model.
    using ContextReader =
        std::function<TimelineHint::Context(bool tipsShow, bool removeLearned, bool clipLearned)>;

    /// Reads `context` again on every change of the sidebar, the tool, the edit points, the
    /// open archive, Program, the delay switch and Program's frame; recolours on a change of contrast
    /// or appearance.
    TimelineFooterHint(DeckSectionState& deck, DelayEditsModel& edits, ReplayActionsModel& replay,
                       ProgramState& program, AppSettings& settings, Clocks& clocks, ContextReader context,
                       QWidget* parent = nullptr);
    void setTips(bool tipsShow, bool removeLearned, bool clipLearned);
    const std::optional<TimelineHint::Hint>& shownHint() const { return hint_; }
    /// The text as drawn at the current width.
    QString shownText() const { return text(); }
    /// Reads the model again; changes the label only when the hint changes.
    void refresh();
    QSize minimumSizeHint() const override;
    /// The whole hint on one line.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyElided();
    /// Caution ink for a warning; otherwise primary under increased contrast, else secondary.
    void applyInk();

    ContextReader context_;
    bool tipsShow_ = true, removeLearned_ = false, clipLearned_ = false;
    bool built_ = false;
    std::optional<TimelineHint::Hint> hint_;
    ConnectionBag connections_;
};

}  // namespace velmorant
