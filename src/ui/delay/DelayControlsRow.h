#pragma once
// The delay's controls in one plain row: the switch, the nudges, the metrics line and a button
// that opens the delay popover. The deck shows this row where its delay band goes.
#include <functional>

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "app/AppState.h"

namespace velmorant {

class DelayMetricsLine;
class DelayNudges;
class DelayPopover;
class DelaySwitch;
class Popover;

class DelayControlsRow : public QWidget {
public:
    /// `openSettings` opens the Settings window (the popover's drive-space note offers it).
    DelayControlsRow(AppState& state, std::function<void()> openSettings, QWidget* parent = nullptr);

    DelaySwitch* delaySwitch() const { return switch_; }
    DelayNudges* nudges() const { return nudges_; }
    DelayMetricsLine* metricsLine() const { return line_; }
    QToolButton* popoverButton() const { return popoverButton_; }
    /// The open popover's content, or none.
    DelayPopover* popover() const;

    /// Opens the popover under the button (a new one each time, so it shows the model as it is).
    void openPopover();

private:
    AppState& state_;
    std::function<void()> openSettings_;
    DelaySwitch* switch_;
    DelayNudges* nudges_;
    DelayMetricsLine* line_;
    QToolButton* popoverButton_;
    QPointer<Popover> popover_;
    QPointer<DelayPopover> content_;
};

}  // namespace velmorant
