#include "ui/kit/KeepsFocusAcrossRestyle.h"

#include <QApplication>
#include <QTimer>

namespace velmorant {

namespace {
constexpr auto recentlyLeft = std::chrono::milliseconds(500);
}

KeepsFocusAcrossRestyle::KeepsFocusAcrossRestyle(QWidget* host, bool prominent, std::function<Clock::time_point()> now)
    : QObject(host), host_(host), prominent_(prominent), now_(std::move(now)) {
    QWidget* current = QApplication::focusWidget();
    focused_ = current && (current == host || host->isAncestorOf(current));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

void KeepsFocusAcrossRestyle::focusChanged(QWidget* now) {
    if (!host_) return;
    const bool inside = now && (now == host_ || host_->isAncestorOf(now));
    if (inside == focused_) return;
    focused_ = inside;
    if (focused_) focusLeftAt_.reset();
    else focusLeftAt_ = now_();
}

void KeepsFocusAcrossRestyle::setProminent(bool prominent) {
    if (prominent == prominent_) return;
    prominent_ = prominent;
    const bool left = focusLeftAt_ && now_() - *focusLeftAt_ < recentlyLeft;
    if (!focused_ && !left) return;
    // Not within the change itself: the restyled control is in place by the next turn.
    QTimer::singleShot(0, this, [this] {
        if (host_) host_->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace velmorant
