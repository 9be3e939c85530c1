#pragma once
// The sheet in which the operator leaves the delay: catch up (Program plays a little faster
// until it reaches live), go live after the break (when the media on Program ends), or go live
// now; or stay delayed. While a return runs it shows that return with a way to stop it. Every
// operation is the model's; the sheet keeps only the chosen speed and transition, fresh for
// each sheet. However it closes (a button, Esc, the window manager), the model's flag that
// presents it is cleared.
#include <array>
#include <string>
#include <vector>

#include <QDialog>

#include "base/Connection.h"
#include "program/TransitionStyle.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/model/ReturnToLiveTexts.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
class OperatorActions;
class ProgramStatusQueries;
class SegmentedControl;
struct ProgramState;

class ReturnToLiveSheet : public QDialog {
public:
    static constexpr int width = 480;
    /// The catch-up speeds offered, in percent faster than normal speed.
    static constexpr std::array<double, 3> returnSpeeds{5, 8, 10};

    /// `watch`: the band's model values (`bandModelWatch`), on whose every change the sheet reads
    /// again; the figures follow the clocks as well.
    ReturnToLiveSheet(OperatorActions& actions, const ProgramStatusQueries& status, const ProgramState& program,
                      DelayEditsModel& edits, Clocks& clocks, const AppSettings& settings,
                      const DelayModelWatch& watch, QWidget* parent);
    ~ReturnToLiveSheet() override;

    double speed() const;
    TransitionStyle nowTransition() const;
    /// The running-return face shows.
    bool showsRunning() const;

    QLabel* behindLine() const { return behind_; }
    QLabel* estimate() const { return estimate_; }
    QLabel* skipLine() const { return skip_; }
    QLabel* runningText() const { return runningText_; }
    QComboBox* speedPicker() const { return speed_; }
    SegmentedControl* transitionPicker() const { return transition_; }
    QPushButton* catchUpButton() const { return catchUp_; }
    QPushButton* afterBreakButton() const { return afterBreak_; }
    QPushButton* goLiveNowButton() const { return goLiveNow_; }
    QPushButton* stayDelayedButton() const { return stayDelayed_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* stopButton() const { return stop_; }

    void done(int result) override;

private:
    void refresh();
    void refreshFigures();

    OperatorActions& actions_;
    const ProgramStatusQueries& status_;
    const ProgramState& program_;
    DelayEditsModel& edits_;
    const AppSettings& settings_;
    QLabel* behind_;
    QStackedWidget* faces_;
    QComboBox* speed_;
    QLabel* estimate_;
    QPushButton* catchUp_;
    QPushButton* afterBreak_;
    QLabel* skip_;
    SegmentedControl* transition_;
    QPushButton* goLiveNow_;
    QPushButton* stayDelayed_;
    QLabel* runningText_;
    QPushButton* close_;
    QPushButton* stop_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
