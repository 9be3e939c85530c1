#pragma once
// The narrow column between the Preview monitor and the monitors on its right: the switcher's
// transition controls, in the richest form that fits the height (the T-bar goes first, then the
// length control), and, under them when it has a use, the Back button, which returns
// Program to its normal source. While Program bypasses the delay the button turns prominent in
// the Program colour and its accessibility value counts the seconds spent off the delay, on the
// monotonic clock from when the column learnt of the bypass (a wall-clock step never moves it).
// Main thread only.
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/Json.h"
#include "ui/stage/model/PreviewControlRules.h"

class QPushButton;
class QTimer;
class QVBoxLayout;

namespace velmorant {

class AppState;
class ClockLeafHelp;
class KeepsFocusAcrossRestyle;
class TransitionControls;

class TakeColumn : public QWidget {
public:
    using MonotonicClock = std::chrono::steady_clock;

    /// `bypassSince`: when Program began bypassing the delay (the stage notes it).
    TakeColumn(AppState& state, std::optional<Date> bypassSince, QWidget* parent = nullptr);
    ~TakeColumn() override;

    void setBypassSince(std::optional<Date> since);
    std::optional<Date> bypassSince() const { return bypassSince_; }
    /// Clocks; the system's unless set (set them before the first bypass).
    void setClocks(std::function<Date()> wallNow, std::function<MonotonicClock::time_point()> monotonicNow);

    /// 0: T-bar and length; 1: length only; 2: neither.
    int variant() const { return variant_; }
    TransitionControls* transitions() const { return transitions_; }
    /// The natural height of a form of the controls, measured once per form.
    int transitionsHeight(bool showsTBar, bool showsLength) const;
    /// The compact deck's controls have no T-bar in any form.
    void setCompact(bool compact);
    QPushButton* backButton() const { return back_; }
    const PreviewControlRules::BackButtonState& shown() const { return shown_; }
    /// The Back button's accessibility value now.
    std::string bypassValue() const;
    /// Re-reads the model and the bypass count (the 1 Hz timer calls it while bypassing).
    void refresh();
    QTimer* bypassTimer() const { return bypassTimer_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewControlRules::TakeColumnInputs inputs() const;
    void chooseVariant();
    void restyleBack();
    // The title in the largest font that fits the button, down to 0.8 of the body size; past
    // that the title is cut at its end (its help and its spoken label say it whole).
    void fitBack();

    AppState& state_;
    std::optional<Date> bypassSince_;
    std::function<Date()> wallNow_;
    std::function<MonotonicClock::time_point()> monotonicNow_;
    /// The monotonic moment the bypass began, from the wall-clock start as first learnt.
    std::optional<MonotonicClock::time_point> bypassAnchor_;
    int variant_ = 0;
    bool compact_ = false;
    mutable std::array<int, 4> heights_{};
    TransitionControls* transitions_ = nullptr;
    QPushButton* back_;
    ClockLeafHelp* help_;
    KeepsFocusAcrossRestyle* focusKeeper_;
    QTimer* bypassTimer_;
    PreviewControlRules::BackButtonState shown_;
    std::string shownValue_;
    bool applied_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
