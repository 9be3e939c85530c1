#pragma once
// The fade-to-black and audio mixer buttons of the deck: their rules, free of widgets, and the
// buttons that draw them over the model.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QTimer>

#include "base/Connection.h"
#include "base/Json.h"
#include "ui/mixer/MixerAccessibility.h"

namespace velmorant {

class AppState;
class DefaultsStore;

struct FadeToBlackState {
    bool lit = false;
    /// Lit and reduce motion is off.
    bool blinks = false;
    std::string help;
    std::string accessibleName;
    std::string accessibleValue;

    bool operator==(const FadeToBlackState&) const = default;

    static FadeToBlackState derive(bool fadedToBlack, double fadeSeconds, bool reduceMotion);
    /// The blink's opacity at `now`: 0.45 in the half seconds whose count since 1 January 2001
    /// is odd, else 1, so every lit button blinks in step.
    static double blinkOpacity(Date now);
};

struct MixerButtonState {
    std::string label;
    std::string help;
    std::string accessibleName;
    /// Drawn in the accent colour (the mixer shows).
    bool accent = false;

    bool operator==(const MixerButtonState&) const = default;

    /// Any stored placement but "hidden" (also an unknown one) counts as shown.
    static MixerButtonState derive(const std::string& placement);

    struct Press {
        /// The placement to store; none: unchanged.
        std::optional<std::string> store;
        bool opensWindow = false;
    };
    /// "docked" → "hidden"; "window" stays and its window comes forward; anything else → "docked".
    static Press press(const std::string& placement);
};

/// "FTB": the standard button while Program shows, lit in the on-air colour and blinking every
/// half second (steady with reduce motion) while Program is black.
class FadeToBlackButton : public QAbstractButton, public AccessibleValueSource {
public:
    explicit FadeToBlackButton(AppState& state, QWidget* parent = nullptr);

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

    AppState& state_;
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
