#pragma once
// What accessibility reads of a control beyond its name and help (its value, hint and named
// actions), and the decorations and captions it leaves out, through one accessibility factory.
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QObject>

class QWidget;

namespace velmorant {

/// What accessibility reads of a control beyond its name and help: its value, its hint and its
/// named actions (each after the control's press). Attached to the control as a child object.
class ControlAccessibility : public QObject {
public:
    struct Action {
        std::string name;
        std::function<void()> run;
    };
    /// The control's record, made on first use.
    static ControlAccessibility& of(QWidget* control);
    /// The record of `control`, none when it has none.
    static ControlAccessibility* find(const QObject* control);
    /// Sets the value and tells accessibility when it changed.
    void setValue(const std::string& value);
    const std::string& value() const { return value_; }

    std::string hint;
    std::vector<Action> actions;
    /// What the control is to accessibility; set it before anything asks.
    QAccessible::Role role = QAccessible::Button;

private:
    explicit ControlAccessibility(QWidget* control);
    QWidget* control_;
    std::string value_;
};

/// Leaves `widget` out of what accessibility reads (a decoration, a click area).
void hideFromAccessibility(QWidget* widget);

}  // namespace velmorant
