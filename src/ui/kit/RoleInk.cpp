#include "ui/kit/RoleInk.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>

namespace velmorant {

namespace {

/// Sets a label's text colour from a style each time the label's appearance may have changed.
class ForegroundFollower : public QObject {
public:
    ForegroundFollower(QLabel* label, RoleInk ink) : QObject(label), label_(label), ink_(ink) {
        label->installEventFilter(this);
        paint();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Setting the palette below sends a palette change too: only a changed colour is set.
        if (watched == label_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange))
            paint();
        return false;
    }

private:
    void paint() {
        const QColor ink = ink_.resolve(label_);
        if (label_->palette().color(QPalette::WindowText) == ink) return;
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, ink);
        palette.setColor(QPalette::Text, ink);
        label_->setPalette(palette);
    }

    QLabel* label_;
    RoleInk ink_;
};

}  // namespace

void RoleInk::apply(QLabel* label) const {
    // The follower has no meta-object of its own, so `findChildren` would take every child of
    // the label for one (a selectable label's text control among them): test the C++ type.
    const QObjectList children = label->children();
    for (QObject* child : children)
        if (dynamic_cast<ForegroundFollower*>(child)) delete child;
    new ForegroundFollower(label, *this);
}

QColor ProgramChipLabelStyle::resolve(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? hex24(0x1E1E1E) : QColor(Qt::white);
}

void AdaptiveLabelStyle::apply(QToolButton* button) const {
    button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

}  // namespace velmorant
