/*
 * Two step buttons turn the configured delay into a new target at the moment of the press and hand
 * it to a `DelayChange`, whose note comes back as an info alert. Of the buttons' state only
 * whether the shorter one is enabled follows the setting. The icons are drawn again with the
 * appearance, and help texts are built on request.
 */
#include "ui/delay/DelayNudges.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>

#include "app/AlertsModel.h"
#include "app/DelayQueries.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

DelayNudges::DelayNudges(OperatorActions& actions, const DelayQueries& queries, AppSettings& settings,
                         AlertsModel& alerts, bool compact, QWidget* parent)
    : QWidget(parent), queries_(queries), settings_(settings), alerts_(alerts), iconSide_(compact ? 12 : 14) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    shorter_ = makeButton(-step);
    longer_ = makeButton(step);
    row->addWidget(shorter_);
    row->addWidget(longer_);
    // Comes after both buttons are made, because `paintIcons` uses the two of them.
    followAppearance(this, [this] { paintIcons(); });
    change_ = std::make_unique<DelayChange>(actions, queries_, this, [this](std::optional<std::string> note) {
        // A change without a note adds no alert. The title reads the setting when the note
        // arrives, not the value that was asked for.
        if (!note) return;
        alerts_.append(OperatorAlert::make(
            OperatorAlert::Severity::info, "Delay " + UIFormat::delay(settings_.programDelaySeconds()), *note));
    });
    configured_ = settings_.programDelaySeconds.connect([this](double) { refresh(); });
    refresh();
}

double DelayNudges::requested(double configuredSeconds, double step) {
    const double x = configuredSeconds + step;
    // Written as a negation so that a NaN, which fails every comparison, also ends at 1. With a
    // step of 5, a setting of 3 shortens to 1, 12.5 lengthens to 17.5 and 7198 lengthens to 7200.
    if (!(x >= 1)) return 1;  // not a number too
    return std::min(x, 7200.0);
}

std::string DelayNudges::helpText(double s) const {
    const double t = requested(settings_.programDelaySeconds(), s);
    return std::string(s < 0 ? "Shorten" : "Lengthen") + " the delay to " + UIFormat::delay(t) + ". " +
           queries_.delayChangePreview(t);
}

// The sign of `s` picks the wording and its size the number, so -5 reads "5 s Shorter". The click
// reads the setting anew, so the target is never one fixed when the button was built.
QToolButton* DelayNudges::makeButton(double s) {
    auto* button = new QToolButton(this);
    const int n = int(std::abs(s));
    const bool shorten = s < 0;
    button->setText(QString::fromStdString(std::to_string(n) + (shorten ? " s Shorter" : " s Longer")));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(iconSide_, iconSide_));
    button->setAutoRaise(false);
    button->setAccessibleName(QString::fromStdString((shorten ? "Shorten the delay by " : "Lengthen the delay by ") +
                                                     std::to_string(n) + " seconds"));
    // `eventFilter` reads the step back from this property to build the help text.
    button->setProperty("nudgeStep", s);
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this,
            [this, s] { change_->request(requested(settings_.programDelaySeconds(), s)); });
    return button;
}

bool DelayNudges::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && (watched == shorter_ || watched == longer_)) {
        // Built now, from the model as it is: the text follows the clocks.
        auto* button = static_cast<QToolButton*>(watched);
        const QString text = QString::fromStdString(helpText(button->property("nudgeStep").toDouble()));
        button->setToolTip(text);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, button);
        // The event ends here, so the button does not go on to handle the same tooltip request
        // itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DelayNudges::paintIcons() {
    const QColor ink = palette().color(QPalette::ButtonText);
    // Asks for twice the icon's side, 24 for a compact 12, which leaves detail for dense screens.
    shorter_->setIcon(QIcon(SymbolIcon::pixmap("minus", iconSide_ * 2, ink)));
    longer_->setIcon(QIcon(SymbolIcon::pixmap("plus", iconSide_ * 2, ink)));
}

void DelayNudges::refresh() {
    // 1 is the floor of `requested`, so at 1 a shorter press would ask for the delay already set.
    // At 3 the button still works and asks for 1.
    const bool canShorten = settings_.programDelaySeconds() > 1;
    if (shorter_->isEnabled() != canShorten) shorter_->setEnabled(canShorten);
}

}  // namespace velmorant
