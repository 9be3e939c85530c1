/*
 * Describes mixer widgets to assistive technology when their parts are painted and are not
 * widgets. The factory picks the interface by the object's type: a level meter gets a group with
 * one child per channel, a widget that is also an AccessibleValueSource gets a wrapper that puts
 * its questions to that source. Channel elements hold no level; they ask the meter, which reads
 * its store at that moment. installMixerAccessibility has to run before Qt is first asked for such
 * a widget's interface, so widgets call it in their constructors.
 */
#include "ui/mixer/MixerAccessibility.h"

#include <vector>

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include "ui/mixer/LevelMeterView.h"

namespace velmorant {

namespace {

/// One element with a spoken value; adjustable ones take the increase and decrease actions.
class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // The factory passes the same object twice, as the widget and through its other base class, so
    // the reference lives as long as the widget.
    ValueAccessible(QWidget* widget, AccessibleValueSource& source)
        : QAccessibleWidget(widget, source.accessibleRole()), source_(source) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return source_.accessibleValueText();
        return QAccessibleWidget::text(t);
    }
    // Its parts are drawn, not widgets of their own, unless it is a container.
    int childCount() const override {
        return source_.accessibleChildrenShown() ? QAccessibleWidget::childCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        return source_.accessibleChildrenShown() ? QAccessibleWidget::child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return source_.accessibleChildrenShown() ? QAccessibleWidget::indexOfChild(child) : -1;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Offered just to adjustable sources, so others are not presented as something to adjust.
        // The cast matters: the caller turns the void pointer back into a
        // QAccessibleValueInterface, a second base that may lie at another address than this.
        if (type == QAccessible::ValueInterface && source_.adjustable())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override {
        // For an adjustable source the two step actions replace the widget's usual ones; the
        // source's own names are added in both cases.
        QStringList names = source_.adjustable() ? QStringList{increaseAction(), decreaseAction()}
                                                 : QAccessibleWidget::actionNames();
        return names + source_.accessibleActionNames();
    }
    void doAction(const QString& name) override {
        if (source_.adjustable() && name == increaseAction()) source_.accessibilityIncrement();
        else if (source_.adjustable() && name == decreaseAction()) source_.accessibilityDecrement();
        else if (source_.accessibleActionNames().contains(name)) source_.accessibleAction(name);
        else QAccessibleWidget::doAction(name);
    }

    QVariant currentValue() const override { return source_.accessibleNumber(); }
    // Writes are dropped; the value moves through the increase and decrease actions.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return source_.accessibleMaximum(); }
    QVariant minimumValue() const override { return source_.accessibleMinimum(); }
    QVariant minimumStepSize() const override { return {}; }

private:
    AccessibleValueSource& source_;
};

/// One channel of a level meter: "Channel n" and its value, read from the store when asked.
class ChannelAccessible : public QAccessibleInterface {
public:
    ChannelAccessible(LevelMeterView* meter, int index) : meter_(meter), index_(index) {}

    // A channel element can outlive a cut in the channel count: after going from 2 channels to 1,
    // the element with index 1 stays registered but is invalid.
    bool isValid() const override { return meter_ && index_ < meter_->channels(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return meter_ ? meter_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(meter_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) return QStringLiteral("Channel %1").arg(index_ + 1);
        if (t == QAccessible::Value) return QString::fromStdString(meter_->channelValue(index_));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid() || !meter_->isVisible()) return {};
        // Rounded outwards to whole pixels: x 3.4 to 9.6 becomes 3 to 10.
        const QRect local = meter_->channelRect(index_).toAlignedRect();
        return QRect(meter_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Indicator; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<LevelMeterView> meter_;
    int index_;
};

/// The level meter: a group "Audio meters" with one element per channel, or one element of the
/// host's name when the host asks so.
class LevelMeterAccessible : public QAccessibleWidget {
public:
    explicit LevelMeterAccessible(LevelMeterView* meter) : QAccessibleWidget(meter, QAccessible::Grouping) {}
    ~LevelMeterAccessible() override {
        // The channel elements were registered by child() and have no QObject whose end would
        // remove them, so they are deleted by id.
        for (QAccessible::Id id : children_) QAccessible::deleteAccessibleInterface(id);
    }

    LevelMeterView* meter() const { return static_cast<LevelMeterView*>(widget()); }

    QAccessible::Role role() const override {
        return meter()->accessibleAsOneElement() ? QAccessible::Indicator : QAccessible::Grouping;
    }
    int childCount() const override { return meter()->accessibleAsOneElement() ? 0 : meter()->channels(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Fills the list up to the index, so position and channel agree: a first call for child 2
        // also creates 0 and 1. Later calls return the same elements.
        while (children_.size() <= size_t(index)) {
            auto* channel = new ChannelAccessible(meter(), int(children_.size()));
            children_.push_back(QAccessible::registerAccessibleInterface(channel));
        }
        return QAccessible::accessibleInterface(children_[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < children_.size(); ++i)
            if (QAccessible::accessibleInterface(children_[i]) == child) return int(i);
        return -1;
    }

private:
    mutable std::vector<QAccessible::Id> children_;
};

QAccessibleInterface* mixerFactory(const QString&, QObject* object) {
    // Types are tested by cast, so subclasses match too and the class name is not needed. A null
    // return lets Qt go on to its other factories.
    if (auto* meter = dynamic_cast<LevelMeterView*>(object)) return new LevelMeterAccessible(meter);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (auto* source = dynamic_cast<AccessibleValueSource*>(object)) return new ValueAccessible(widget, *source);
    return nullptr;
}

}  // namespace

void installMixerAccessibility() {
    // The initialiser of a function-local static runs once, so repeated calls from many widgets
    // install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(mixerFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace velmorant
