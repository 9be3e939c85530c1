#pragma once
// The two lines under the Program Delay controls of the delay popover: the drive space the
// delay needs (with advice and a way into the Recording settings when the drive is short), and
// what the delay is doing now.
#include <functional>
#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "base/Connection.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/model/DelayPopoverStatusLineRules.h"

namespace velmorant {

class AppSettings;
class Clocks;
struct DelayDiskEstimate;
struct RecordingState;

class DelayDiskEstimateNote : public QWidget {
public:
    /// Follows `watch` and the buffer setting; `estimate` gives the disk estimate for a delay of
    /// so many seconds. `openSettings` opens the Settings window on the page stored under
    /// "settingsSection".
    DelayDiskEstimateNote(DelayModelWatch watch, AppSettings& settings, const RecordingState& recording,
                          std::function<DelayDiskEstimate(double)> estimate, std::function<void()> openSettings,
                          QWidget* parent = nullptr);

    QLabel* summary() const { return summary_; }
    QLabel* advice() const { return advice_; }
    QPushButton* settingsButton() const { return button_; }

private:
    void refresh();

    AppSettings& settings_;
    const RecordingState& recording_;
    std::function<DelayDiskEstimate(double)> estimate_;
    std::function<void()> openSettings_;
    QLabel* summary_;
    QWidget* adviceRow_;
    QLabel* advice_;
    QPushButton* button_;
    std::vector<Connection> connections_;
};

/// Says what `DelayPopoverStatusLineRules` makes of `inputs`, the model's values now; follows
/// `watch` and the delay's clock.
class DelayPopoverStatusLine : public QLabel {
public:
    DelayPopoverStatusLine(DelayModelWatch watch, Clocks& clocks, std::function<DelayPopoverStatusLineRules::Inputs()> inputs,
                           QWidget* parent = nullptr);

private:
    void refresh();

    std::function<DelayPopoverStatusLineRules::Inputs()> inputs_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
