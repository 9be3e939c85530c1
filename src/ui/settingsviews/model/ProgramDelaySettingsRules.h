#pragma once
// The Program Delay page's rules: the pickers' choices, the footers and cautions, and the view
// state the page draws, from the settings' and the model's values.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QVariant>

#include "base/Uuid.h"
#include "delay/EmergencyFallback.h"

namespace velmorant {

struct ProgramDelaySettingsRules {
    /// One entry of a picker: a choice with its value, or a heading (no value) over choices.
    struct Choice {
        QString label;
        QVariant value;
        bool operator==(const Choice&) const = default;
        bool isHeading() const { return !value.isValid(); }
    };

    struct Inputs {
        bool enabled = false;
        double delaySeconds = 30;
        bool lockedByStream = false;
        bool onAir = false;
        /// Program is on the delay (rather than the input, Vazaro or Media).
        bool programOnDelay = false;
        bool onRewindsViewers = false;
        bool startsWhenBuilt = false;
        bool waitsForMedia = true;
        bool changesBySpeed = true;
        double speedPercent = 5;
        bool catchUpAtPauses = true;
        double minimumSafety = 15;
        double warning = 0;
        bool snapCuts = true;
        double audioFadeMs = 5;
        EmergencyFallback emergency;
        bool emergencyMissing = false;
        /// The library's assets in library order: id and name.
        std::vector<std::pair<Uuid, std::string>> assets;
        bool killAsks = false;
        bool operatorMode = false;
    };
    struct ViewState {
        bool switchOn = false, switchEnabled = true;
        QString switchHelp, switchCaution;
        std::vector<Choice> delayChoices;
        double delaySeconds = 30;
        /// Under the Delay picker while Minimum Delay, not the delay set, decides how far behind
        /// Program runs; empty otherwise.
        QString minimumGovernsCaution;
        bool startsWhenBuilt = false;
        QString startFooter;
        bool waitsForMedia = true, changesBySpeed = true, catchUpAtPauses = true;
        double speedPercent = 5;
        QString mediaFooter;
        std::vector<Choice> minimumChoices, warningChoices;
        double minimumSafety = 15, warning = 0;
        bool warningCaution = false;
        bool snapCuts = true;
        double audioFadeMs = 5;
        std::vector<Choice> emergencyChoices;
        QString emergencyTag;
        bool emergencyCaution = false;
        bool killAsks = false, operatorMode = false;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& in);

    static std::vector<Choice> delayChoices(double delaySeconds);
    static std::vector<Choice> minimumChoices(double minimumSafety);
    static std::vector<Choice> warningChoices(double warning, double minimumSafety);
    static std::vector<Choice> emergencyChoices(const Inputs& in);
    static QString mediaFooter(bool waitsForMedia, bool changesBySpeed, bool catchUpAtPauses);
    static QString turnOffTitle(bool onAir);
    /// The setting a picked emergency tag stands for; none for a "media-" tag that names no UUID.
    static std::optional<EmergencyFallback> emergencyFallback(const QString& tag);
};

}  // namespace velmorant
