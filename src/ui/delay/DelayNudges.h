#pragma once
// Two small buttons that shorten or lengthen the Program Delay by 5 s. Their help texts say what
// the change would do now; they follow the clocks, so they are written only when a tooltip is
// about to show, and the buttons never redraw for a clock tick. A raise that viewers would see
// as a frozen Program asks first; a change's note becomes an info alert.
#include <memory>
#include <string>
#include <vector>

#include <QToolButton>
#include <QWidget>

#include "base/Connection.h"
#include "ui/delay/DelayQuestion.h"

namespace velmorant {

class AlertsModel;
class AppSettings;
class DelayQueries;
class OperatorActions;

class DelayNudges : public QWidget {
public:
    static constexpr double step = 5;

    DelayNudges(OperatorActions& actions, const DelayQueries& queries, AppSettings& settings, AlertsModel& alerts,
                bool compact, QWidget* parent = nullptr);

    QToolButton* shorter() const { return shorter_; }
    QToolButton* longer() const { return longer_; }
    /// The delay a press of the button for `step` asks for: the setting plus the step, kept
    /// within 1…7200 and not rounded.
    static double requested(double configuredSeconds, double step);
    /// The help text of the button for `step` now.
    std::string helpText(double step) const;
    const DelayChange& change() const { return *change_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* makeButton(double step);
    /// Draws the minus and plus in the button text colour of the appearance now.
    void paintIcons();
    void refresh();

    const DelayQueries& queries_;
    AppSettings& settings_;
    AlertsModel& alerts_;
    QToolButton* shorter_;
    QToolButton* longer_;
    int iconSide_;
    std::unique_ptr<DelayChange> change_;
    Connection configured_;
};

}  // namespace velmorant
