#include "ui/mixer/SoloButton.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/Theme.h"

namespace velmorant {

QColor SoloButton::colour() { return Theme::marker(); }

SoloButton::SoloButton(bool isOn, std::string name, bool labelled, std::function<void()> action, QWidget* parent)
    : QToolButton(parent), isOn_(isOn), name_(std::move(name)), labelled_(labelled), action_(std::move(action)) {
    setObjectName("SoloButton");
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setFont(Fonts::caption(QFont::DemiBold));
    setText(labelled_ ? "Solo" : "S");
    setToolButtonStyle(labelled_ ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    QObject::connect(this, &QToolButton::clicked, this, [this] {
        if (action_) action_();
    });
    restyle();
}

void SoloButton::setOn(bool isOn) {
    if (isOn == isOn_) return;
    isOn_ = isOn;
    restyle();
}

void SoloButton::setName(const std::string& name) {
    if (name == name_) return;
    name_ = name;
    restyle();
}

void SoloButton::restyle() {
    const QColor ink = isOn_ ? colour() : QColor(Qt::white);
    if (labelled_) setIcon(SymbolIcon::pixmap("headphones", 14, ink));
    setStyleSheet(QString("QToolButton { color: %1; border: none; padding: 1px 3px; }").arg(ink.name()));
    setAccessibleName(QString::fromStdString("Solo " + name_));
    setAccessibleDescription(isOn_ ? "On" : "Off");
    setToolTip(QString::fromStdString(isOn_ ? "Solo is on: only " + name_ + " is heard on the monitor output."
                                            : "Solo " + name_ + ": hear it alone on the monitor output."));
}

}  // namespace velmorant
