#include "ui/kit/RoleInk.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>

#include "ui/kit/InkFollower.h"

namespace velmorant {

namespace {

/// Sets a widget's text colour from a style each time the widget's appearance may have changed.
class ForegroundFollower : public QObject {
public:
    ForegroundFollower(QWidget* label, std::function<QColor(const QWidget*)> ink)
        : QObject(label), label_(label), ink_(std::move(ink)) {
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
        const QColor ink = ink_(label_);
        if (label_->palette().color(QPalette::WindowText) == ink) return;
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, ink);
        palette.setColor(QPalette::Text, ink);
        label_->setPalette(palette);
    }

    QWidget* label_;
    std::function<QColor(const QWidget*)> ink_;
};

/// Repaints what a widget draws in its appearance's colours each time that appearance may change.
class AppearanceFollower : public QObject {
public:
    AppearanceFollower(QWidget* widget, std::function<void()> paint) : QObject(widget), paint_(std::move(paint)) {
        widget->installEventFilter(this);
        paint_();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) paint_();
        return false;
    }

private:
    std::function<void()> paint_;
};

}  // namespace

void followAppearance(QWidget* widget, std::function<void()> paint) { new AppearanceFollower(widget, std::move(paint)); }

void followInk(QWidget* label, std::function<QColor(const QWidget* where)> ink) {
    // The follower has no meta-object of its own, so `findChildren` would take every child of
    // the widget for one (a selectable label's text control among them): test the C++ type.
    const QObjectList children = label->children();
    for (QObject* child : children)
        if (dynamic_cast<ForegroundFollower*>(child)) delete child;
    new ForegroundFollower(label, std::move(ink));
}

void RoleInk::apply(QLabel* label) const {
    followInk(label, [ink = *this](const QWidget* where) { return ink.resolve(where); });
}

QColor ProgramChipLabelStyle::resolve(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? hex24(0x1E1E1E) : QColor(Qt::white);
}

void AdaptiveLabelStyle::apply(QToolButton* button) const {
    button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

}  // namespace velmorant
