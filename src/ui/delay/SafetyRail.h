#pragma once
// The safety rail at the end of the command strip: Hold (and Resume), Kill the last 2, 5, 10 or
// 15 seconds, and Emergency (and Clear Emergency). It presents the model and forwards clicks to
// it; its texts are pure (`SafetyRailInputs` → `SafetyRailTexts`). While the delay has nothing
// to play the controls are disabled and every help text says why; the rail itself stays enabled
// so that help shows (Qt shows no tooltip for a disabled control).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "app/AppState.h"
#include "delay/EmergencyFallback.h"

class QLabel;

namespace velmorant {

class DeckButton;
class KeepsFocusAcrossRestyle;

struct SafetyRailInputs {
    ProgramDelayState state = ProgramDelayState::off();
    bool enabled = false;
    bool emergencyActive = false;
    ProgramSource program = ProgramSource::editedDelay;
    bool emergencyFallbackShowsMedia = false;
    EmergencyFallback::Kind fallback = EmergencyFallback::Kind::freezeLastFrame;
    std::optional<std::string> holdBypassNote;
    std::optional<std::string> killBypassNote;
    bool operator==(const SafetyRailInputs&) const = default;

    static SafetyRailInputs of(const AppState& state);
};

struct SafetyRailTexts {
    bool off = false;
    bool holding = false;
    std::string holdTitle, holdSymbol, holdHelp, holdAccessible;
    /// The captions and the help of the kill buttons, in the order of `SafetyRail::killLengths`.
    std::string caption;
    std::array<std::string, 4> killHelp;
    std::string emergencyTitle, emergencyHelp, emergencyAccessible;
    /// "Safety Rail. " and the rail status.
    std::string railAccessible;
    std::string offHelp;
    bool operator==(const SafetyRailTexts&) const = default;

    static SafetyRailTexts derive(const SafetyRailInputs& in, bool shortCaption);
    static std::string offHelpText(bool enabled);
    static std::string fallbackDescription(EmergencyFallback::Kind fallback, bool showsMedia);
    static std::string status(const ProgramDelayState& state);
};

class SafetyRail : public QWidget {
public:
    static constexpr std::array<double, 4> killLengths{2, 5, 10, 15};

    explicit SafetyRail(AppState& state, QWidget* parent = nullptr);
    ~SafetyRail() override;

    void setShortCaption(bool shortCaption);
    bool shortCaption() const { return shortCaption_; }
    void setDeckCompact(bool compact);
    /// "⌃⌘1" … "⌃⌘4" for 2, 5, 10, 15 s (Ctrl+Meta on this system); none for any other length.
    static std::optional<std::string> killKey(double seconds);

    DeckButton* holdButton() const { return hold_; }
    DeckButton* killButton(size_t index) const { return kills_[index]; }
    DeckButton* emergencyButton() const { return emergency_; }
    QLabel* killCaption() const { return caption_; }
    /// The controls' panel, disabled while the delay is off.
    QWidget* controls() const { return body_; }
    const SafetyRailTexts& texts() const { return texts_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    AppState& state_;
    bool shortCaption_ = false;
    bool compact_ = false;
    QWidget* body_;
    DeckButton* hold_;
    QLabel* caption_;
    QWidget* spacers_[2];
    std::array<DeckButton*, 4> kills_{};
    DeckButton* emergency_;
    KeepsFocusAcrossRestyle* holdFocus_;
    KeepsFocusAcrossRestyle* emergencyFocus_;
    SafetyRailTexts texts_;
    bool hasTexts_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
