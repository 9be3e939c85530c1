#pragma once
// The General page: automatic recording, what the deck shows while nothing records, the deck's
// hints and indicators, and the transition Program uses between its sources. Every control
// writes its setting or interface flag at once and shows changes made elsewhere at once.
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "program/TransitionStyle.h"

class QCheckBox;

namespace velmorant {

class AppSettings;
class OperatorActions;
template <class T>
class SettingsPicker;

class GeneralSettings : public QWidget {
public:
    /// The interface flags of the page, with their defaults.
    static constexpr const char* tipsShowKey = "deck.tips.show";
    static constexpr const char* tipsRemoveLearnedKey = "deck.tips.removeLearned";
    static constexpr const char* tipsClipLearnedKey = "deck.tips.clipLearned";
    static constexpr const char* statusShowAllKey = "deck.status.showAll";
    static constexpr const char* metersShowAllKey = "deck.meters.showAll";

    /// The transitions offered for Program, in order: cut, fade 0.5 s, dissolve 0.5 s and 1 s.
    static const std::vector<TransitionStyle>& transitionPresets();

    GeneralSettings(OperatorActions& actions, AppSettings& settings, QWidget* parent = nullptr);
    ~GeneralSettings() override;

    QCheckBox* toggle(const QString& title) const;
    SettingsPicker<TransitionStyle>* transitionPicker() const { return transition_; }

    /// Turns the timeline tips on (every learned hint comes back) or off (the learned flags stay).
    static void setTipsShown(AppSettings& settings, bool on);
    /// Stores whether the idle monitor shows the inputs, then restarts it when the engines run.
    static void setMonitorInputsWhenIdle(OperatorActions& actions, AppSettings& settings, bool on);

private:
    void refresh();

    OperatorActions& actions_;
    AppSettings& settings_;
    QCheckBox *autoStart_, *resume_, *monitor_, *keep_, *tips_, *meters_, *status_;
    SettingsPicker<TransitionStyle>* transition_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
