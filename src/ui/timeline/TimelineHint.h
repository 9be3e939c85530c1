#pragma once
// The footer's one line of guidance. The rule is `TimelineHint::hint` of the model library;
// `TimelineFooterHint` gathers its context from the model and draws it on one line, cut at its
// end. Main thread.
#include <optional>

#include <QLabel>

#include "base/Connection.h"
#include "ui/timeline/model/TimelineHint.h"

namespace velmorant {

class AppState;

class TimelineFooterHint final : public QLabel {
public:
    TimelineFooterHint(AppState& state, QWidget* parent = nullptr);
    void setTips(bool tipsShow, bool removeLearned, bool clipLearned);
    const std::optional<TimelineHint::Hint>& shownHint() const { return hint_; }
    /// The text as drawn at the current width.
    QString shownText() const { return text(); }
    /// Reads the model again; changes the label only when the hint changes.
    void refresh();
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyElided();

    AppState& state_;
    bool tipsShow_ = true, removeLearned_ = false, clipLearned_ = false;
    bool built_ = false;
    std::optional<TimelineHint::Hint> hint_;
    ConnectionBag connections_;
};

}  // namespace velmorant
