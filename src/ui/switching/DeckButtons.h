#pragma once
// The fade-to-black and audio mixer buttons of the deck, drawn over the model from their rules
// (model/DeckButtonRules.h).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QTimer>

#include "base/Connection.h"
#include "base/Json.h"
#include "ui/mixer/MixerAccessibility.h"
#include "ui/switching/model/DeckButtonRules.h"

namespace velmorant {

class AppSettings;
class DefaultsStore;
class DelayEditsModel;
class OperatorActions;

/// "FTB": the standard button while Program shows, lit in the on-air colour and blinking every
/// half second (steady with reduce motion) while Program is black.
class FadeToBlackButton : public QAbstractButton, public AccessibleValueSource {
public:
    FadeToBlackButton(AppSettings& settings, DelayEditsModel& edits, OperatorActions& actions,
                      QWidget* parent = nullptr);

    const FadeToBlackState& viewState() const { return shown_; }
    /// The clock of the blink (the system clock unless set).
    void setClock(std::function<Date()> now) { now_ = std::move(now); }
    /// The opacity the lit face is drawn at now.
    double faceOpacity() const;
    bool blinkTimerRunning() const { return blink_.isActive(); }

    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValueText() const override { return QString::fromStdString(shown_.accessibleValue); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppSettings& settings_;
    DelayEditsModel& edits_;
    OperatorActions& actions_;
    FadeToBlackState shown_;
    QTimer blink_;
    std::function<Date()> now_;
    std::vector<Connection> connections_;
};

/// Shows or hides the audio mixer (the "slider.vertical.3" symbol, in the accent colour while
/// the mixer shows); its placement lives under "audioMixerPlacement".
class MixerButton : public QAbstractButton {
public:
    /// `openWindow` opens or brings forward the window of an identifier.
    MixerButton(std::shared_ptr<DefaultsStore> defaults, std::function<void(const std::string&)> openWindow,
                QWidget* parent = nullptr);

    /// The stored placement ("hidden" when none or not text).
    std::string placement() const;
    const MixerButtonState& viewState() const { return shown_; }
    QSize sizeHint() const override { return {28, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::shared_ptr<DefaultsStore> defaults_;
    std::function<void(const std::string&)> openWindow_;
    MixerButtonState shown_;
    Connection stored_;
};

}  // namespace velmorant
