#pragma once
// The hand controls of a mixer strip: the level fader, the balance, the level knob and the small
// square toggles. Each is bound to a number the host owns through a getter and a setter, writes
// every change straight through it and keeps nothing but the value at the start of a drag. A
// press starts a drag at once; every move computes the value from that start and the whole
// movement since the press; a double-click writes the reset value. Assistive technology steps
// the value with the increase and decrease actions. The host calls `refresh()` after it changed
// the bound value itself.
#include <functional>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QToolButton>
#include <QColor>
#include <QPainter>
#include <QWidget>

#include "ui/mixer/MixerAccessibility.h"
#include "ui/mixer/model/MixerControlRules.h"

namespace velmorant {

class MixerControl : public QWidget, public AccessibleValueSource {
public:
    using Getter = std::function<double()>;
    using Setter = std::function<void(double)>;

    MixerControl(Getter get, Setter set, QWidget* parent);

    double value() const { return get_ ? get_() : 0; }
    /// Redraws and renews the help text from the bound value.
    void refresh();
    std::optional<double> dragStart() const { return dragStart_; }

    bool adjustable() const override { return true; }

protected:
    /// The value kept at the start of a drag (the fader keeps its position).
    virtual double startValue() const { return value(); }
    /// The value for a drag from `start` by `translation` points.
    virtual double dragged(double start, QPointF translation) const = 0;
    virtual double resetValue() const = 0;
    virtual QString helpText() const = 0;
    /// Whether a press at `point` belongs to the control.
    virtual bool hits(QPointF point) const { return rect().contains(point.toPoint()); }
    void write(double value);
    QColor primary() const { return palette().color(QPalette::WindowText); }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Getter get_;
    Setter set_;
    std::optional<double> dragStart_;
    QPointF pressedAt_;
};

class MixerFaderView : public MixerControl {
public:
    MixerFaderView(Getter db, Setter setDB, std::string name, MixerFaderRules::Range range, double thumbHeight,
                   QWidget* parent = nullptr);
    /// The strip's name in the accessibility label and help (the input was renamed).
    void setName(std::string name);

    QString accessibleValueText() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;
    double accessibleNumber() const override { return value(); }
    double accessibleMinimum() const override { return range_.lower; }
    double accessibleMaximum() const override { return range_.upper; }

    QSize sizeHint() const override { return {int(MixerFaderRules::width), 160}; }

protected:
    double startValue() const override;
    double dragged(double start, QPointF translation) const override;
    double resetValue() const override { return MixerFaderRules::resetDB; }
    QString helpText() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    MixerFaderRules::Range range_;
    double thumbHeight_;
};

class MixerBalanceView : public MixerControl {
public:
    MixerBalanceView(Getter balance, Setter setBalance, std::string name, QWidget* parent = nullptr);
    void setName(std::string name);

    QString accessibleValueText() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;
    double accessibleNumber() const override { return MixerBalanceRules::shown(value()); }
    double accessibleMinimum() const override { return -1; }

    QSize sizeHint() const override { return {60, int(MixerBalanceRules::height)}; }

protected:
    double dragged(double start, QPointF translation) const override;
    double resetValue() const override { return MixerBalanceRules::resetValue; }
    QString helpText() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
};

class MixerKnobView : public MixerControl {
public:
    MixerKnobView(Getter value, Setter setValue, std::string label, QWidget* parent = nullptr);

    QString accessibleValueText() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Dial; }
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;
    double accessibleNumber() const override { return MixerKnobRules::shown(value()); }

    QSize sizeHint() const override { return {int(MixerKnobRules::size), int(MixerKnobRules::size)}; }

protected:
    double dragged(double start, QPointF translation) const override;
    double resetValue() const override { return MixerKnobRules::resetValue; }
    QString helpText() const override;
    bool hits(QPointF point) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string label_;
};

/// The face of a square toggle: a short text or a symbol, black on `colour` when on, in the
/// primary colour on a faint fill when off. Also the label of a menu.
class MixerSquareFace : public QWidget {
public:
    struct Content {
        std::string text;
        /// A symbol of the kit's table; drawn instead of the text when set.
        std::string symbol;
    };
    MixerSquareFace(Content content, QColor colour, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }

    static void paint(QPainter& painter, const QRectF& rect, bool on, const QColor& colour, const Content& content,
                      const QColor& primary);
    QSize sizeHint() const override { return {int(MixerSquareButtonRules::width), int(MixerSquareButtonRules::height)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content content_;
    QColor colour_;
    bool on_ = false;
};

/// A button drawn as a square face alone: no chrome and no menu indicator.
template <class Button>
class SquareFacedButton : public Button {
public:
    SquareFacedButton(MixerSquareFace::Content content, QColor colour, QWidget* parent)
        : Button(parent), content_(std::move(content)), colour_(std::move(colour)) {}
    void setOn(bool on) {
        if (on == on_) return;
        on_ = on;
        this->update();
    }
    bool isOn() const { return on_; }
    /// A new face (the mute toggle's symbol follows its state).
    void setContent(MixerSquareFace::Content content) {
        if (content.text == content_.text && content.symbol == content_.symbol) return;
        content_ = std::move(content);
        this->update();
    }
    const MixerSquareFace::Content& content() const { return content_; }
    /// A new colour when lit (the headphones' toggle takes Solo's while a solo is on).
    void setColour(const QColor& colour) {
        if (colour == colour_) return;
        colour_ = colour;
        this->update();
    }
    const QColor& colour() const { return colour_; }
    QSize sizeHint() const override { return {int(MixerSquareButtonRules::width), int(MixerSquareButtonRules::height)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        MixerSquareFace::paint(painter, QRectF(this->rect()), on_, colour_, content_,
                               this->palette().color(QPalette::WindowText));
    }

private:
    MixerSquareFace::Content content_;
    QColor colour_;
    bool on_ = false;
};

/// A square toggle of a strip: a click runs `action`, the host flips what it stands for and
/// calls `setOn`.
class MixerSquareButton : public SquareFacedButton<QAbstractButton>, public AccessibleValueSource {
public:
    MixerSquareButton(MixerSquareFace::Content content, QColor colour, const std::string& accessibilityLabel,
                      const std::string& help, std::function<void()> action, QWidget* parent = nullptr);

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValueText() const override;
};

/// A pop-up menu drawn as a square face (never lit unless the host says so), without the menu
/// indicator: the output menus of the bus and headphones strips. The host fills the menu when
/// it is about to show, so the device list is fresh.
class MixerMenuButton : public SquareFacedButton<QToolButton>, public AccessibleValueSource {
public:
    MixerMenuButton(MixerSquareFace::Content content, QColor colour, QWidget* parent = nullptr);

    QAccessible::Role accessibleRole() const override { return QAccessible::ButtonMenu; }
    QString accessibleValueText() const override { return {}; }
};

}  // namespace velmorant
