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

namespace velmorant {

class AppState;

class DelayDiskEstimateNote : public QWidget {
public:
    /// `openSettings` opens the Settings window on the page stored under "settingsSection".
    DelayDiskEstimateNote(AppState& state, std::function<void()> openSettings, QWidget* parent = nullptr);

    QLabel* summary() const { return summary_; }
    QLabel* advice() const { return advice_; }
    QPushButton* settingsButton() const { return button_; }

private:
    void refresh();

    AppState& state_;
    std::function<void()> openSettings_;
    QLabel* summary_;
    QWidget* adviceRow_;
    QLabel* advice_;
    QPushButton* button_;
    std::vector<Connection> connections_;
};

/// Says what `DelayPopoverStatusLineRules` reads from the model.
class DelayPopoverStatusLine : public QLabel {
public:
    explicit DelayPopoverStatusLine(AppState& state, QWidget* parent = nullptr);

private:
    void refresh();

    AppState& state_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
