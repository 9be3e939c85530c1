#pragma once
// What both deck dividers share: a thin bar that shows a small capsule while the pointer is over
// it, turns the pointer into a resize pointer, reports drags along its axis as the total
// translation since the drag began (never before the pointer moved 1 point), returns to the
// automatic size on a double-click, explains itself in a tooltip, and can be stepped by ±24
// points and reset by assistive technologies. It keeps no size: its owner keeps, clamps and
// stores the size. It takes no keyboard focus.
#include <functional>
#include <string>

#include <QPointF>
#include <QWidget>

namespace velmorant {

class ResizeBar : public QWidget {
public:
    /// A row bar lies between areas stacked one above the other and is dragged up and down; a
    /// column bar lies between areas side by side and is dragged left and right.
    enum class Axis { row, column };

    struct Actions {
        /// Every change of a drag: the translation along the axis since the drag began
        /// (downwards or rightwards positive).
        std::function<void(double)> onDrag;
        /// The drag ended.
        std::function<void()> onEnd;
        /// Grow (positive) or shrink (negative) by the given points.
        std::function<void(double)> onStep;
        /// Back to the automatic size.
        std::function<void()> onReset;
    };

    /// The texts a bar shows for the two states of its size.
    struct Texts {
        std::string helpAutomatic, helpCustom;
        std::string accessibleName;
        std::string valueAutomatic, valueCustom;
        /// The named accessibility action that resets.
        std::string resetAction;
    };

    static constexpr double stepPoints = 24;

    bool isCustom() const { return isCustom_; }
    /// The texts follow at once.
    void setCustom(bool custom);
    bool hovering() const { return hovering_; }
    bool dragging() const { return dragging_; }
    Axis axis() const { return axis_; }
    const Texts& texts() const { return texts_; }
    std::string help() const;
    std::string accessibleValue() const;

    /// The accessibility adjust and reset actions.
    void increment();
    void decrement();
    void reset();

protected:
    ResizeBar(Axis axis, Texts texts, bool isCustom, Actions actions, QWidget* parent);
    /// The capsule's opacity now (0 at rest).
    virtual double capsuleOpacity() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void call(const std::function<void()>& action);

    Axis axis_;
    Texts texts_;
    bool isCustom_;
    Actions actions_;
    bool hovering_ = false;
    bool dragging_ = false;
    bool pressed_ = false;
    QPointF pressedAt_;
};

}  // namespace velmorant
