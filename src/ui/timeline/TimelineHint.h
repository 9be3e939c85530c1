#pragma once
// The footer's one line of guidance: what the tool does, how to cut a mistake before it airs,
// and warnings when a selection has partly aired or a removal would not change what went out
// live. The rule is the pure `TimelineHint::hint`; `TimelineFooterHint` gathers its context
// from the model and draws it on one line, cut at its end. Main thread.
#include <optional>
#include <string>

#include <QLabel>

#include "base/Connection.h"
#include "timeline/EditTool.h"

namespace velmorant {

class AppState;

namespace TimelineHint {

struct Context {
    bool programFocus = true;
    EditTool tool = EditTool::pointer;
    bool hasSelection = false;
    bool selectionAired = false;
    std::optional<std::string> bypassNote;
    bool tipsShow = true, removeLearned = false, clipLearned = false;

    /// From the model, with the view's tip flags.
    static Context of(const AppState& state, bool tipsShow, bool removeLearned, bool clipLearned);
};

struct Hint {
    std::string text;
    bool isWarning = false;
    bool operator==(const Hint&) const = default;
};

std::optional<Hint> hint(const Context& context);

/// The canvas's pointer help for the deck focus and tool.
std::string canvasHelp(bool programFocus, EditTool tool);

}  // namespace TimelineHint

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
