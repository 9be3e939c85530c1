/*
 * Turns a click into a request to the model and shows whatever the setting then says. flip()
 * either calls apply() directly or opens a question whose confirm button does so. The checked
 * state is written in refresh(), which the feed's watch runs, so a cancelled question leaves
 * nothing to undo.
 */
#include "ui/delay/DelaySwitch.h"

#include "app/AlertsModel.h"
#include "app/DelaySwitchRules.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/delay/DelayQuestion.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/QuestionBox.h"

namespace velmorant {

namespace {

std::string offTitle(const DelaySwitchRules::Inputs& in) {
    return in.onAir ? "Turn off the delay while on air?" : "Turn off the delay?";
}

}  // namespace

DelaySwitch::DelaySwitch(DelaySwitchFeed feed, QWidget* parent) : ToggleSwitch(parent), feed_(std::move(feed)) {
    setTint(Theme::program());
    setText(QStringLiteral("Program Delay"));
    setAccessibleName(QStringLiteral("Program Delay"));
    // Uses clicked rather than toggled: setChecked() in refresh() emits toggled too, and would
    // otherwise count as a new request.
    connect(this, &QAbstractButton::clicked, this, [this] { flip(); });
    connections_ = feed_.watch([this] {
        refresh();
        refreshOffQuestion();
    });
    refresh();
}

// The lock is tested first, so a locked switch explains the lock even though the delay is also on.
std::string DelaySwitch::helpText(bool locked, bool enabled, double configuredSeconds) {
    if (locked) return "Program Delay. Stays on while the stream carries Program; end the stream first (Ctrl+Shift+E).";
    if (enabled)
        return "Program Delay is on: Program runs behind the input so mistakes can be removed before they air. Click "
               "to turn it off.";
    return "Program Delay is off: Program is the switcher as it happens. Click to run Program " +
           UIFormat::delay(configuredSeconds) + " behind the input.";
}

void DelaySwitch::refresh() {
    const bool enabled = feed_.settings.programDelayEnabled();
    const bool locked = DelaySwitchRules::lockedByStream(feed_.inputs());
    if (isChecked() != enabled) setChecked(enabled);
    // Equality means the two disagree: enabled while locked, or disabled while unlocked.
    if (isEnabled() == locked) setEnabled(!locked);
    const QString help =
        QString::fromStdString(helpText(locked, enabled, feed_.settings.programDelaySeconds()));
    if (toolTip() != help) setToolTip(help);
}

// Runs on every watch call, and the QPointer is null once the question has closed. Rewriting just
// the changed parts keeps an open question in step, for instance when the show goes on air while
// it waits.
void DelaySwitch::refreshOffQuestion() {
    if (!offQuestion_) return;
    const QString title = QString::fromStdString(offTitle(feed_.inputs()));
    const QString message = QString::fromStdString(DelaySwitchRules::offMessage(feed_.inputs()));
    if (offQuestion_->text() != title) {
        setQuestion(*offQuestion_, title);
    }
    if (offQuestion_->informativeText() != message) offQuestion_->setInformativeText(message);
}

void DelaySwitch::flip() {
    // Both pointers become null when their box is deleted, which lets the next click through
    // again.
    if (offQuestion_ || onQuestion_) return;  // one question at a time
    if (!feed_.settings.programDelayEnabled()) {
        if (!DelaySwitchRules::onRewindsViewers(feed_.inputs())) return apply(true);
        onQuestion_ = openQuestion(this, "Turn on the delay while on air?", DelaySwitchRules::onMessage(feed_.inputs()), "Turn On Delay",
                                   [this] { apply(true); });
        return;
    }
    // flip() is public and can be called without a click, so being disabled is not enough to hold
    // the lock here.
    if (DelaySwitchRules::lockedByStream(feed_.inputs())) return;
    if (!DelaySwitchRules::offNeedsConfirmation(feed_.inputs())) return apply(false);
    offQuestion_ = openQuestion(this, offTitle(feed_.inputs()), DelaySwitchRules::offMessage(feed_.inputs()), "Turn Off Delay",
                                [this] { apply(false); });
}

void DelaySwitch::apply(bool on) {
    // No note means no alert; the switch itself still follows through the watch.
    const auto note = feed_.setEnabled(on);
    if (!note) return;
    feed_.alerts.append(
        OperatorAlert::make(OperatorAlert::Severity::info, on ? "Program Delay is on" : "Program Delay is off", *note));
}

}  // namespace velmorant
