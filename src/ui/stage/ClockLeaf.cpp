/*
 * Turns changes of the clocks into widget text. A binding compares each new snapshot with the one
 * it saw last and runs the leaf's function when a field that function lists has changed; the
 * result goes out through `apply_` if it differs from the text before. The label, tooltip and
 * accessibility classes each hold one binding and differ in the setter their lambda calls.
 */
#include "ui/stage/ClockLeaf.h"

#include <QPainter>

namespace velmorant {

ClockLeafBinding::ClockLeafBinding(Clocks& clocks, ClockLeafFunction function,
                                   std::function<void(const std::string&)> apply)
    : clocks_(clocks), function_(std::move(function)), apply_(std::move(apply)), seen_(clocks.snapshot()) {
    // A function that lists no fields gets no connection: it is worded once here and afterwards on
    // a direct `refresh()`.
    if (!function_.fields.empty()) connection_ = clocks_.connectSnapshot([this] { clocksChanged(); });
    refresh();
}

void ClockLeafBinding::clocksChanged() {
    const ClocksSnapshot& now = clocks_.snapshot();
    const ClocksSnapshot::FieldSet changed = seen_.changedFields(now);
    // Stored before the test below, so that a change the function does not list is not found again
    // next time.
    seen_ = now;
    for (ClocksSnapshot::Field field : allClocksFields) {
        if (changed.contains(field) && function_.fields.contains(field)) {
            refresh();
            return;
        }
    }
}

void ClockLeafBinding::refresh() {
    ++evaluations_;
    std::string next = function_.text ? function_.text(clocks_) : std::string();
    // `applied_` lets the first text through even if it is empty, and so equal to the initial
    // `text_`.
    if (applied_ && next == text_) return;
    text_ = std::move(next);
    applied_ = true;
    if (apply_) apply_(text_);
}

ClockLeafText::ClockLeafText(Clocks& clocks, ClockLeafFunction text, QWidget* parent)
    : ElidingLabel(parent), binding_(clocks, std::move(text), [this](const std::string& shown) {
          setText(QString::fromStdString(shown));
      }) {}

// The object is a child of `target` and is deleted with it, so the lambda can hold a bare pointer.
ClockLeafHelp::ClockLeafHelp(QWidget* target, Clocks& clocks, ClockLeafFunction text)
    : QObject(target), binding_(clocks, std::move(text), [target](const std::string& shown) {
          target->setToolTip(QString::fromStdString(shown));
      }) {}

ClockLeafAccessibility::ClockLeafAccessibility(QWidget* target, Clocks& clocks, Part part, ClockLeafFunction text)
    : QObject(target), binding_(clocks, std::move(text), [target, part](const std::string& shown) {
          if (part == Part::label) target->setAccessibleName(QString::fromStdString(shown));
          else target->setAccessibleDescription(QString::fromStdString(shown));
      }) {}

void optionalHelp(QWidget* widget, const std::optional<std::string>& text) {
    if (!text) return;
    widget->setToolTip(QString::fromStdString(*text));
    widget->setProperty(helpAttachedProperty, true);
}

}  // namespace velmorant
