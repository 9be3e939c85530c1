#include "ui/kit/SegmentedControl.h"

#include <cmath>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

namespace velmorant {

namespace {

constexpr const char* chooseAction = "Press";

// One segment as its own element: named by its spoken label, checked while chosen.
class SegmentAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(SegmentedControl* control, int index) : control_(control), index_(index) {}

    bool isValid() const override { return control_ && index_ < control_->segments().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(control_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name) return control_->spokenLabel(index_);
        if (kind == QAccessible::Help && index_ < control_->segmentHelp().size()) return control_->segmentHelp()[index_];
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect area = control_->segmentRect(index_);
        return QRect(control_->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.checkable = true;
        state.checked = control_->currentIndex() == index_;
        state.disabled = !control_->isEnabled();
        state.invisible = !control_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {chooseAction}; }
    void doAction(const QString& name) override {
        if (name == chooseAction && isValid() && control_->isEnabled()) control_->chooseSegment(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SegmentedControl> control_;
    int index_;
};

// The control as a group of its segments. The segments' elements are made on first use and
// kept for the control's life, so each keeps its identity for assistive technology.
class SegmentedAccessible final : public QAccessibleWidget {
public:
    explicit SegmentedAccessible(SegmentedControl* control) : QAccessibleWidget(control, QAccessible::Grouping) {}
    ~SegmentedAccessible() override {
        for (QAccessible::Id id : ids_)
            if (id) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return int(control()->segments().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        if (ids_.size() <= size_t(index)) ids_.resize(size_t(index) + 1, 0);
        if (!ids_[size_t(index)])
            ids_[size_t(index)] = QAccessible::registerAccessibleInterface(new SegmentAccessible(control(), index));
        return QAccessible::accessibleInterface(ids_[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < ids_.size(); ++i)
            if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == child) return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = control()->mapFromGlobal(QPoint(x, y));
        const int index = SegmentedControl::segmentAt(local.x(), control()->width(), childCount());
        return index >= 0 && control()->rect().contains(local) ? child(index) : nullptr;
    }

private:
    SegmentedControl* control() const { return static_cast<SegmentedControl*>(widget()); }
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* segmentedFactory(const QString&, QObject* object) {
    if (auto* control = dynamic_cast<SegmentedControl*>(object)) return new SegmentedAccessible(control);
    return nullptr;
}

}  // namespace

SegmentedControl::SegmentedControl(QStringList segments, QWidget* parent) : QWidget(parent), segments_(std::move(segments)) {
    static const bool factory = [] {
        QAccessible::installFactory(segmentedFactory);
        return true;
    }();
    (void)factory;
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(segments_.join(", "));
}

void SegmentedControl::setSegments(QStringList segments) {
    segments_ = std::move(segments);
    if (current_ >= segments_.size()) current_ = 0;
    updateGeometry();
    update();
}

void SegmentedControl::setCurrentIndex(int index) {
    if (index < noSelection || index >= segments_.size() || index == current_) return;
    current_ = index;
    update();
}

QString SegmentedControl::spokenLabel(int index) const {
    if (index < 0 || index >= segments_.size()) return {};
    if (index < spoken_.size() && !spoken_[index].isEmpty()) return spoken_[index];
    return segments_[index];
}

QRect SegmentedControl::segmentRect(int index) const {
    if (index < 0 || index >= segments_.size()) return {};
    const double each = double(width()) / double(segments_.size());
    const int left = int(std::lround(index * each)), right = int(std::lround((index + 1) * each));
    return QRect(left, 0, right - left, height());
}

int SegmentedControl::segmentAt(double x, double width, int count) {
    if (count <= 0 || !(width > 0) || x < 0 || x >= width) return -1;
    return std::min(count - 1, int(std::floor(x / (width / count))));
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& segment : segments_) widest = std::max(widest, metrics.horizontalAdvance(segment));
    return {int(segments_.size()) * (widest + 20), metrics.height() + 8};
}

QString SegmentedControl::helpAt(double x) const {
    const int index = segmentAt(x, width(), int(segments_.size()));
    if (index >= 0 && index < segmentHelp_.size() && !segmentHelp_[index].isEmpty()) return segmentHelp_[index];
    return toolTip();
}

bool SegmentedControl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(help->pos().x());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void SegmentedControl::choose(int index) {
    if (index < 0 || index >= segments_.size() || index == current_) return;
    current_ = index;
    update();
    changed_.emit(index);
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    choose(segmentAt(event->position().x(), width(), int(segments_.size())));
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) return choose(current_ - 1);
    if (event->key() == Qt::Key_Right) return choose(current_ + 1);
    QWidget::keyPressEvent(event);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRoundedRect(bounds, 6, 6);
    if (segments_.isEmpty()) return;
    const double segment = bounds.width() / segments_.size();
    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF cell(bounds.left() + i * segment, bounds.top(), segment, bounds.height());
        if (i == current_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Highlight));
            painter.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 5, 5);
        }
        painter.setPen(palette().color(i == current_ ? QPalette::HighlightedText : QPalette::ButtonText));
        painter.drawText(cell, Qt::AlignCenter, segments_[i]);
    }
}

}  // namespace velmorant
