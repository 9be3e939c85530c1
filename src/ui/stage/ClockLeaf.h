#pragma once
// Small views that show texts derived from the model's clocks. The owner of such a text does not
// compute it: it hands down a `ClockLeafFunction` (the clock positions the text depends on and a
// function that words it from the clocks), and the leaf evaluates it itself whenever one of those positions
// changes. Only the leaf redraws, and only when its text really changed; the container it sits
// in never hears of the clock.
//
// `ClockLeafText` is a label, `ClockLeafHelp` gives a widget its help text and
// `ClockLeafAccessibility` its accessible name or description. `optionalHelp` sets a help text
// only when there is one. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include <QLabel>
#include <QObject>
#include <QPointer>

#include "app/Clocks.h"
#include "base/Connection.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/stage/model/ClockLeafFunction.h"

namespace velmorant {

/// Watches the clock positions of one leaf function and re-evaluates it when one of them
/// changed; calls `apply` with the text only when it differs from the last one applied.
class ClockLeafBinding {
public:
    ClockLeafBinding(Clocks& clocks, ClockLeafFunction function, std::function<void(const std::string&)> apply);
    ClockLeafBinding(const ClockLeafBinding&) = delete;
    ClockLeafBinding& operator=(const ClockLeafBinding&) = delete;

    /// Evaluates again now (the owner saw another model value of the function change).
    void refresh();
    const std::string& text() const { return text_; }
    /// How many times the function was called.
    int evaluations() const { return evaluations_; }

private:
    void clocksChanged();

    Clocks& clocks_;
    ClockLeafFunction function_;
    std::function<void(const std::string&)> apply_;
    ClocksSnapshot seen_;
    std::string text_;
    bool applied_ = false;
    int evaluations_ = 0;
    Connection connection_;
};

/// A label showing the leaf function's text verbatim, with no styling of its own.
class ClockLeafText : public ElidingLabel {
public:
    ClockLeafText(Clocks& clocks, ClockLeafFunction text, QWidget* parent = nullptr);
    const ClockLeafBinding& binding() const { return binding_; }
    ClockLeafBinding& binding() { return binding_; }

private:
    ClockLeafBinding binding_;
};

/// Gives `target` the leaf function's text as its help text (tooltip); lives as long as it.
class ClockLeafHelp : public QObject {
public:
    ClockLeafHelp(QWidget* target, Clocks& clocks, ClockLeafFunction text);
    const ClockLeafBinding& binding() const { return binding_; }
    /// The owner calls `refresh()` on it when a model value the function reads changed.
    ClockLeafBinding& binding() { return binding_; }

private:
    ClockLeafBinding binding_;
};

/// Gives `target` the leaf function's text as its accessible name (`label`) or description
/// (`value`: Qt widgets carry no separate value); the other one is left as it is.
class ClockLeafAccessibility : public QObject {
public:
    enum class Part { label, value };
    ClockLeafAccessibility(QWidget* target, Clocks& clocks, Part part, ClockLeafFunction text);
    const ClockLeafBinding& binding() const { return binding_; }

private:
    ClockLeafBinding binding_;
};

/// Sets `text` as `widget`'s help text when present (the empty text included) and marks the
/// widget with the property `helpAttachedProperty` (Qt shows no empty tooltip, so the mark tells
/// an empty help text from none); when absent the widget is left exactly as it was.
inline constexpr const char* helpAttachedProperty = "velmorantHelpAttached";
void optionalHelp(QWidget* widget, const std::optional<std::string>& text);

}  // namespace velmorant
