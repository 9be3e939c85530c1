#include "ui/kit/ControlAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>

namespace velmorant {

namespace {

constexpr const char* accessibilityHiddenProperty = "velmorantAccessibilityHidden";
constexpr const char* accessibilityHeadingProperty = "velmorantAccessibilityHeading";

/// A control with a `ControlAccessibility` record: its value, hint, help and named actions.
class DescribedControlAccessible final : public QAccessibleWidget {
public:
    DescribedControlAccessible(QWidget* control, ControlAccessibility* record)
        : QAccessibleWidget(control, record->role), record_(record) {}

    // Read on each ask: a control may change what it is (a badge between label and capsule).
    QAccessible::Role role() const override { return record_->role; }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Value: return QString::fromStdString(record_->value());
            case QAccessible::Description: return QString::fromStdString(record_->hint);
            case QAccessible::Help: return widget()->toolTip();
            default: return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override {
        QStringList names{pressAction()};
        for (const auto& action : record_->actions) names << QString::fromStdString(action.name);
        return names;
    }

    void doAction(const QString& name) override {
        if (name == pressAction()) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isEnabled()) button->click();
            return;
        }
        for (const auto& action : record_->actions)
            if (QString::fromStdString(action.name) == name && action.run) action.run();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    ControlAccessibility* record_;
};

/// A decoration accessibility leaves out.
class HiddenAccessible final : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

/// A section's title, announced as a heading.
class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Heading) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto* label = qobject_cast<const QLabel*>(widget())) return label->text();
        return QAccessibleWidget::text(kind);
    }
};

// An interface made before a mark (a name set first) would not read it: drop it, so the next
// query makes one through the factory.
template <typename Wanted>
void dropOtherInterface(QWidget* widget) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget); made && !dynamic_cast<Wanted*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QAccessibleInterface* controlFactory(const QString&, QObject* object) {
    if (!object->isWidgetType()) return nullptr;
    if (object->property(accessibilityHiddenProperty).toBool()) return new HiddenAccessible(static_cast<QWidget*>(object));
    if (object->property(accessibilityHeadingProperty).toBool()) return new HeadingAccessible(static_cast<QWidget*>(object));
    if (ControlAccessibility* record = ControlAccessibility::find(object))
        return new DescribedControlAccessible(static_cast<QWidget*>(object), record);
    return nullptr;
}

void installFactoryOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

void hideFromAccessibility(QWidget* widget) {
    installFactoryOnce();
    widget->setProperty(accessibilityHiddenProperty, true);
    // An interface made before (a name set first) would still read the widget: drop it.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made && !dynamic_cast<HiddenAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void markAsHeading(QWidget* widget) {
    installFactoryOnce();
    widget->setProperty(accessibilityHeadingProperty, true);
    dropOtherInterface<HeadingAccessible>(widget);
}

// ---- ControlAccessibility

ControlAccessibility::ControlAccessibility(QWidget* control) : QObject(control), control_(control) {
    installFactoryOnce();
    // An interface made before this record (a name set first) would not read it: drop it, so
    // the next query makes one through the factory.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control);
        made && !dynamic_cast<DescribedControlAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

ControlAccessibility* ControlAccessibility::find(const QObject* control) {
    // No meta-object of its own: look for the C++ type among the children.
    for (QObject* child : control->children())
        if (auto* record = dynamic_cast<ControlAccessibility*>(child)) return record;
    return nullptr;
}

ControlAccessibility& ControlAccessibility::of(QWidget* control) {
    if (ControlAccessibility* record = find(control)) return *record;
    return *new ControlAccessibility(control);
}

void ControlAccessibility::setValue(const std::string& value) {
    if (value == value_) return;
    value_ = value;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(control_, QString::fromStdString(value_));
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace velmorant
