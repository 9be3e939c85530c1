#pragma once
// The T-bar: a horizontal bar whose knob runs a transition by hand, 0 (the left end, all Live)
// to 1 (all Preview). It drags only with the pointer (a press anywhere on it starts the drag and
// moves the knob there); keys and assistive tools move nothing, and its accessibility action
// "Auto" runs the programmed transition instead.
#include <functional>
#include <string>

#include <QWidget>

#include "ui/switching/model/TBarDrag.h"

namespace velmorant {

class TBar : public QWidget {
public:
    TBar(TBarDrag::Actions actions, QWidget* parent = nullptr);
    ~TBar() override;

    double position() const { return drag_.position(); }
    bool holding() const { return drag_.holding(); }
    bool dragging() const { return drag_.dragging(); }

    /// Hears when the T-bar starts or stops holding a manual transition.
    void setHoldingChanged(std::function<void(bool)> listener) { holdingChanged_ = std::move(listener); }
    /// What the accessibility action "Auto" does.
    void setAutoAction(std::function<void()> action) { autoAction_ = std::move(action); }
    void runAutoAction() {
        if (autoAction_) autoAction_();
    }
    /// A value set by the keyboard or an assistive tool.
    void assistiveSetValue(double value);
    /// The position under x (widget coordinates), 0…1.
    double positionAt(double x) const;

    QSize sizeHint() const override { return {120, 24}; }
    QSize minimumSizeHint() const override { return {48, 24}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Runs `step` and tells the listener and assistive tools what changed.
    template <typename Step>
    void apply(Step step);
    void abandon();

    TBarDrag drag_;
    std::function<void(bool)> holdingChanged_;
    std::function<void()> autoAction_;
};

}  // namespace velmorant
