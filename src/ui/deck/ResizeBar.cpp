/*
 * Turns pointer and assistive input on a thin bar into four owner callbacks and paints its
 * capsule. A press only records a screen position, the first real movement starts the drag, and
 * the release closes it; steps and resets from the accessibility interface go through the same
 * actions as the pointer's. The custom flag selects both tooltip and spoken value, and the owner
 * sets it through setCustom. Callbacks may be left unset, in which case the gesture does nothing.
 */
#include "ui/deck/ResizeBar.h"

#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

constexpr double capsuleLength = 44, capsuleThickness = 3;

QString qt(const std::string& text) { return QString::fromStdString(text); }

/// One element with no children: its name and value, the adjust actions and the reset action.
class ResizeBarAccessible : public QAccessibleWidget {
public:
    explicit ResizeBarAccessible(ResizeBar* bar) : QAccessibleWidget(bar, QAccessible::Splitter), bar_(bar) {}

    // Reads the bar at every query, so a changed custom flag shows without this object being told.
    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name: return qt(bar_->texts().accessibleName);
            case QAccessible::Value: return qt(bar_->accessibleValue());
            case QAccessible::Help:
            case QAccessible::Description: return qt(bar_->help());
            default: return QAccessibleWidget::text(kind);
        }
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QStringList actionNames() const override {
        return {increaseAction(), decreaseAction(), qt(bar_->texts().resetAction)};
    }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override { return name; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // Actions are matched by name, so the reset text compared here has to be the string that
    // actionNames lists. Other names are ignored.
    void doAction(const QString& name) override {
        if (name == increaseAction()) bar_->increment();
        else if (name == decreaseAction()) bar_->decrement();
        else if (name == qt(bar_->texts().resetAction)) bar_->reset();
    }

private:
    ResizeBar* bar_;
};

// The cast goes by the object's C++ type, so subclasses of ResizeBar are covered too. Null leaves
// the object to Qt's other factories.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* bar = dynamic_cast<ResizeBar*>(object)) return new ResizeBarAccessible(bar);
    return nullptr;
}

// The static's initializer runs once, when the first bar is built.
void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}

}  // namespace

ResizeBar::ResizeBar(Axis axis, Texts texts, bool isCustom, Actions actions, QWidget* parent)
    : QWidget(parent), axis_(axis), texts_(std::move(texts)), isCustom_(isCustom), actions_(std::move(actions)) {
    installAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(axis_ == Axis::row ? Qt::SplitVCursor : Qt::SplitHCursor);
    setToolTip(qt(help()));
    setAccessibleName(qt(texts_.accessibleName));
}

// The flag changes before the texts are read, because help and accessibleValue both choose by it.
// An unchanged flag announces nothing.
void ResizeBar::setCustom(bool custom) {
    if (custom == isCustom_) return;
    isCustom_ = custom;
    setToolTip(qt(help()));
    QAccessibleValueChangeEvent event(this, qt(accessibleValue()));
    QAccessible::updateAccessibility(&event);
}

std::string ResizeBar::help() const { return isCustom_ ? texts_.helpCustom : texts_.helpAutomatic; }
std::string ResizeBar::accessibleValue() const { return isCustom_ ? texts_.valueCustom : texts_.valueAutomatic; }

// Sends a signed change of 24 points, unlike onDrag, which sends a total.
void ResizeBar::increment() {
    if (actions_.onStep) actions_.onStep(stepPoints);
}
void ResizeBar::decrement() {
    if (actions_.onStep) actions_.onStep(-stepPoints);
}
void ResizeBar::reset() { call(actions_.onReset); }

void ResizeBar::call(const std::function<void()>& action) {
    if (action) action();
}

void ResizeBar::paintEvent(QPaintEvent*) {
    const double opacity = capsuleOpacity();
    if (opacity <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = axis_ == Axis::row ? QSizeF(capsuleLength, capsuleThickness)
                                           : QSizeF(capsuleThickness, capsuleLength);
    // In a 600 × 8 row bar the capsule covers x 278 to 322 and y 2.5 to 5.5.
    QRectF capsule(QPointF(), size);
    capsule.moveCenter(QRectF(rect()).center());
    QColor fill = Theme::secondary(colorSchemeOf(this));
    // Scales the theme colour's own alpha: 0.6 at opacity 0.45 gives 0.27.
    fill.setAlphaF(float(fill.alphaF() * opacity));
    QPainterPath path;
    path.addRoundedRect(capsule, capsuleThickness / 2, capsuleThickness / 2);
    painter.fillPath(path, fill);
}

void ResizeBar::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void ResizeBar::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

void ResizeBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    pressedAt_ = event->globalPosition();
    event->accept();
}

void ResizeBar::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    // Measured on the screen, so the bar moving under the pointer does not feed back.
    const QPointF translation = event->globalPosition() - pressedAt_;
    // The distance counts both directions: (0.6, 0.6) is about 0.85 and still waits. Once
    // dragging, the test no longer applies, so moving back to the start reports 0.
    if (!dragging_ && std::hypot(translation.x(), translation.y()) < 1) return;
    if (!dragging_) {
        dragging_ = true;
        update();
    }
    // Moves of 3 and then 5 points report 3 and 8.
    if (actions_.onDrag) actions_.onDrag(axis_ == Axis::row ? translation.y() : translation.x());
    event->accept();
}

void ResizeBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    // A click that never became a drag ends without onEnd. The flag is cleared first, so the owner
    // already sees dragging() as false in its callback.
    if (dragging_) {
        dragging_ = false;
        update();
        call(actions_.onEnd);
    }
    event->accept();
}

// Qt delivers this in place of the second press, so pressed_ stays false: moving before the button
// comes up starts no drag, and that release sends no onEnd after the reset.
void ResizeBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    reset();
    event->accept();
}

}  // namespace velmorant
