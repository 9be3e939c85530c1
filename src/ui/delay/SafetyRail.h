#pragma once
// The safety rail at the end of the command strip: Hold (and Resume), Kill the last 2, 5, 10 or
// 15 seconds, and Emergency (and Clear Emergency). It presents the model and forwards clicks to
// it; its texts are pure (`SafetyRailInputs` → `SafetyRailTexts`, the model library). While the delay has nothing
// to play the controls are disabled and every help text says why; the rail itself stays enabled
// so that help shows (Qt shows no tooltip for a disabled control).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/model/SafetyRailTexts.h"

class QLabel;

namespace velmorant {

class AppSettings;
class DeckButton;
class DelayEditsModel;
class KeepsFocusAcrossRestyle;
class MediaModel;
class OperatorActions;
class ProgramStatusQueries;
struct ProgramState;

class SafetyRail : public QWidget {
public:
    /// `watch`: the band's model values (`bandModelWatch`), on whose every change the rail reads
    /// again; and on every change of `media`'s library, which holds the emergency fallback's media.
    SafetyRail(OperatorActions& actions, const ProgramStatusQueries& status, const ProgramState& program,
               const DelayEditsModel& edits, const AppSettings& settings, MediaModel& media,
               const DelayModelWatch& watch, QWidget* parent = nullptr);
    ~SafetyRail() override;

    void setShortCaption(bool shortCaption);
    bool shortCaption() const { return shortCaption_; }
    void setDeckCompact(bool compact);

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

    OperatorActions& actions_;
    const ProgramStatusQueries& status_;
    const ProgramState& program_;
    const DelayEditsModel& edits_;
    const AppSettings& settings_;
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
