#pragma once
// Keeps keyboard focus on a control while it switches between its ordinary and its prominent
// look. Where the switch replaces the widget that has focus (a stacked widget showing another
// page), focus would be lost; this watches the host (the control, or the stack around its
// forms), notes when focus left it, and when the prominent flag changes gives focus back on the
// next turn of the event loop if the host had focus or lost it less than 0.5 s before.
//
// The first flag given is the starting state: no focus is taken when a window opens. The clock
// is injectable. Main thread only.
#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmorant {

class KeepsFocusAcrossRestyle : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    /// Watches `host` (and what is inside it) from now on; lives as long as the host.
    KeepsFocusAcrossRestyle(QWidget* host, bool prominent,
                            std::function<Clock::time_point()> now = [] { return Clock::now(); });

    /// The caller's flag; a change decides whether focus is given back.
    void setProminent(bool prominent);
    bool prominent() const { return prominent_; }
    /// The host or something inside it has keyboard focus.
    bool focused() const { return focused_; }
    std::optional<Clock::time_point> focusLeftAt() const { return focusLeftAt_; }

private:
    void focusChanged(QWidget* now);

    QPointer<QWidget> host_;
    bool prominent_;
    std::function<Clock::time_point()> now_;
    bool focused_ = false;
    std::optional<Clock::time_point> focusLeftAt_;
};

}  // namespace velmorant
