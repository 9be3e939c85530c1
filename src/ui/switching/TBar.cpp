/*
 * Turns pointer input into positions for a drag model and paints the knob from that model. Press,
 * move and release convert x with positionAt and feed drag_ inside apply, which compares the model
 * before and after and then informs the holding listener, the repaint and assistive tools. Hiding,
 * disabling, a deactivated window or a lost mouse grab lead to abandon, which takes the same
 * route. Assistive tools come in through an accessible wrapper, whose factory is installed by the
 * first bar constructed.
 */
#include "ui/switching/TBar.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

// positionAt and paintEvent both take knobWidth off the width, so pointer and drawing agree;
// changing the inset in one alone would draw the knob beside the pointer.
constexpr double knobWidth = 14;
constexpr double knobHeight = 22;

class TBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TBarAccessible(TBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}
    TBar* bar() const { return static_cast<TBar*>(widget()); }

    // The result is a bare void pointer, so the cast to the value interface must happen here: as
    // the second base it lies at another address than the object's start.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name: return "T-bar";
            case QAccessible::Value: return QString::fromStdString(TBarDrag::accessibilityValue(bar()->position()));
            case QAccessible::Description: return "Drag to transition by hand. Use the Auto action to run the transition.";
            case QAccessible::Help: return bar()->toolTip();
            default: return QAccessibleWidget::text(kind);
        }
    }

    QVariant currentValue() const override { return bar()->position(); }
    void setCurrentValue(const QVariant& value) override { bar()->assistiveSetValue(value.toDouble()); }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

    QStringList actionNames() const override { return {"Auto"}; }
    void doAction(const QString& name) override {
        if (name == "Auto") bar()->runAutoAction();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Goes by dynamic_cast and not by the class name, because TBar declares no Q_OBJECT and so reports
// its base's name. Null leaves the object to Qt's other factories.
QAccessibleInterface* tbarFactory(const QString&, QObject* object) {
    if (auto* bar = dynamic_cast<TBar*>(object)) return new TBarAccessible(bar);
    return nullptr;
}

}  // namespace

TBar::TBar(TBarDrag::Actions actions, QWidget* parent) : QWidget(parent), drag_(std::move(actions)) {
    // The local static runs its initialiser once per process, so later bars add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(tbarFactory);
        return true;
    }();
    (void)installed;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

// Calls the model directly and not through apply, so no listener or repaint is triggered from
// here. The drag's actions can still run, so whatever they capture must be alive at this point.
TBar::~TBar() {
    // A held transition is let go from where the knob was.
    drag_.abandon();
}

// The step runs whole before anything is compared, so several model calls in one step give at most
// one notice of each kind, and the listener already reads the new state. A step that ends on the
// values it began with reports nothing.
template <typename Step>
void TBar::apply(Step step) {
    const bool wasHolding = drag_.holding();
    const double wasAt = drag_.position();
    step();
    if (drag_.holding() != wasHolding && holdingChanged_) holdingChanged_(drag_.holding());
    if (drag_.position() != wasAt) {
        update();
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent changed(this, drag_.position());
            QAccessible::updateAccessibility(&changed);
        }
    }
}

void TBar::assistiveSetValue(double value) {
    apply([&] { drag_.assistiveChange(value); });
    // The knob stays home even though the tool asked for another value.
    update();
}

// The knob's centre follows the pointer, so half a knob is lost at either end. With width 120 the
// travel is 106: x 60 gives 53 / 106 = 0.5, and x 3 gives a negative value that clamps to 0. A bar
// no wider than the knob has no travel and answers 0, which also avoids dividing by zero.
double TBar::positionAt(double x) const {
    const double travel = width() - knobWidth;
    if (travel <= 0) return 0;
    return std::clamp((x - knobWidth / 2) / travel, 0.0, 1.0);
}

void TBar::abandon() {
    apply([&] { drag_.abandon(); });
}

bool TBar::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse) abandon();
    return QWidget::event(event);
}

void TBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const double at = positionAt(event->position().x());
    apply([&] {
        drag_.pointerDown();
        drag_.pointerMoved(at);
    });
    event->accept();
}

void TBar::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_.dragging()) return QWidget::mouseMoveEvent(event);
    const double at = positionAt(event->position().x());
    apply([&] { drag_.pointerMoved(at); });
    event->accept();
}

void TBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !drag_.dragging()) return QWidget::mouseReleaseEvent(event);
    const double at = positionAt(event->position().x());
    // The release point goes in first, so the model has it when pointerUp runs, even if no move
    // event came for it.
    apply([&] {
        drag_.pointerMoved(at);
        drag_.pointerUp();
    });
    event->accept();
}

void TBar::hideEvent(QHideEvent* event) {
    abandon();
    QWidget::hideEvent(event);
}

void TBar::changeEvent(QEvent* event) {
    // A disabled widget never hears the release, nor does one whose window lost the focus.
    if ((event->type() == QEvent::EnabledChange && !isEnabled()) ||
        (event->type() == QEvent::ActivationChange && !isActiveWindow()))
        abandon();
    QWidget::changeEvent(event);
}

void TBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor groove = colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Mid);
    const double mid = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(groove);
    painter.drawRoundedRect(QRectF(knobWidth / 2, mid - 2, width() - knobWidth, 4), 2, 2);

    // The inverse of positionAt: at width 120 and position 0.5, left is 53 and the knob's centre
    // 60. The half-pixel inset keeps the one-pixel outline inside the knob's 14 by 22 area.
    const double left = drag_.position() * std::max(0.0, width() - knobWidth);
    const QRectF knob(left + 0.5, mid - knobHeight / 2 + 0.5, knobWidth - 1, knobHeight - 1);
    painter.setBrush(colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Button));
    painter.setPen(QPen(colours.color(QPalette::Dark), 1));
    painter.drawRoundedRect(knob, 3, 3);
    painter.setPen(QPen(colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText), 1));
    painter.drawLine(QPointF(knob.center().x(), knob.top() + 5), QPointF(knob.center().x(), knob.bottom() - 5));
}

}  // namespace velmorant
