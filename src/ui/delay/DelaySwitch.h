#pragma once
// The Program Delay switch. Its value is the setting: a click does not flip it but asks the
// model, and the switch follows when the setting changes. It is disabled while the main stream
// carries the delayed Program; turning the delay off on air or during a hold, and turning it on
// while it would send viewers back in time, ask first. The turn-off question follows the model
// while it shows; the turn-on question keeps the message of the moment it was asked.
#include <optional>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QPointer>

#include "base/Connection.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/kit/ToggleSwitch.h"

namespace velmorant {

class DelaySwitch : public ToggleSwitch {
public:
    explicit DelaySwitch(DelaySwitchFeed feed, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 16}; }

    /// The help text for the model's values now.
    static std::string helpText(bool locked, bool enabled, double configuredSeconds);

    /// The open question, or none.
    QMessageBox* offQuestion() const { return offQuestion_; }
    QMessageBox* onQuestion() const { return onQuestion_; }
    /// What a click asks for: the switch flipped from the setting's value.
    void flip();

protected:
    void nextCheckState() override {}

private:
    void refresh();
    void refreshOffQuestion();
    void apply(bool on);

    DelaySwitchFeed feed_;
    QPointer<QMessageBox> offQuestion_, onQuestion_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
