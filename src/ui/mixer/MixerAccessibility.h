#pragma once
// What assistive technology reads of the mixer's views. A view that is one element with a
// spoken value implements `AccessibleValueSource`; an adjustable one also answers the increase
// and decrease actions and the value interface. The level meter is a group with one element
// per channel. `installMixerAccessibility()` registers the factory (once per process).
#include <QAccessible>
#include <QString>
#include <QStringList>

namespace velmorant {

class AccessibleValueSource {
public:
    virtual ~AccessibleValueSource() = default;
    virtual QAccessible::Role accessibleRole() const = 0;
    virtual QString accessibleValueText() const = 0;
    virtual bool adjustable() const { return false; }
    virtual void accessibilityIncrement() {}
    virtual void accessibilityDecrement() {}
    virtual double accessibleNumber() const { return 0; }
    virtual double accessibleMinimum() const { return 0; }
    virtual double accessibleMaximum() const { return 1; }
    /// Whether its child widgets are elements of their own (else it is one element).
    virtual bool accessibleChildrenShown() const { return false; }
    /// Named actions of its own, besides the increase and decrease of an adjustable one.
    virtual QStringList accessibleActionNames() const { return {}; }
    virtual void accessibleAction(const QString&) {}
};

void installMixerAccessibility();

}  // namespace velmorant
