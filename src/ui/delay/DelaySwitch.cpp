#include "ui/delay/DelaySwitch.h"

#include "app/AppState.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/delay/DelayModelWatch.h"
#include "ui/delay/DelayQuestion.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

std::string offTitle(const AppState& state) {
    return state.programIsOnAir() ? "Turn off the delay while on air?" : "Turn off the delay?";
}

}  // namespace

DelaySwitch::DelaySwitch(AppState& state, QWidget* parent) : ToggleSwitch(parent), state_(state) {
    setTint(Theme::program());
    setText(QStringLiteral("Program Delay"));
    setAccessibleName(QStringLiteral("Program Delay"));
    connect(this, &QAbstractButton::clicked, this, [this] { flip(); });
    connections_ = watchDelayModel(state_, [this] {
        refresh();
        refreshOffQuestion();
    });
    refresh();
}

std::string DelaySwitch::helpText(bool locked, bool enabled, double configuredSeconds) {
    if (locked) return "Program Delay. Stays on while the stream carries Program; end the stream first (Ctrl+Shift+E).";
    if (enabled)
        return "Program Delay is on: Program runs behind the input so mistakes can be removed before they air. Click "
               "to turn it off.";
    return "Program Delay is off: Program is the switcher as it happens. Click to run Program " +
           UIFormat::delay(configuredSeconds) + " behind the input.";
}

void DelaySwitch::refresh() {
    const bool enabled = state_.settings().programDelayEnabled();
    const bool locked = state_.delaySwitchLockedByStream();
    if (isChecked() != enabled) setChecked(enabled);
    if (isEnabled() == locked) setEnabled(!locked);
    const QString help =
        QString::fromStdString(helpText(locked, enabled, state_.settings().programDelaySeconds()));
    if (toolTip() != help) setToolTip(help);
}

void DelaySwitch::refreshOffQuestion() {
    if (!offQuestion_) return;
    const QString title = QString::fromStdString(offTitle(state_));
    const QString message = QString::fromStdString(state_.delayOffMessage());
    if (offQuestion_->text() != title) {
        offQuestion_->setText(title);
        offQuestion_->setWindowTitle(title);
    }
    if (offQuestion_->informativeText() != message) offQuestion_->setInformativeText(message);
}

void DelaySwitch::flip() {
    if (offQuestion_ || onQuestion_) return;  // one question at a time
    if (!state_.settings().programDelayEnabled()) {
        if (!state_.delayOnRewindsViewers()) return apply(true);
        onQuestion_ = openQuestion(this, "Turn on the delay while on air?", state_.delayOnMessage(), "Turn On Delay",
                                   [this] { apply(true); });
        return;
    }
    if (state_.delaySwitchLockedByStream()) return;
    if (!state_.delayOffNeedsConfirmation()) return apply(false);
    offQuestion_ = openQuestion(this, offTitle(state_), state_.delayOffMessage(), "Turn Off Delay",
                                [this] { apply(false); });
}

void DelaySwitch::apply(bool on) {
    const auto note = state_.setProgramDelayEnabledKeepingBuffer(on);
    if (!note) return;
    state_.alertsModel.append(
        OperatorAlert::make(OperatorAlert::Severity::info, on ? "Program Delay is on" : "Program Delay is off", *note));
}

}  // namespace velmorant
