#pragma once
// What the delay drive rows show: the drive summary always, and the warning with its button's
// help only while the delay is on and the drive lacks room for it.
#include <optional>
#include <string>

#include <QString>

namespace velmorant {

struct DelayDriveRowsRules {
    struct Inputs {
        std::string summary;
        /// Present only when the drive lacks room for the delay.
        std::optional<std::string> advice;
        bool delayOn = false;
        /// Recording starts, runs or reconnects.
        bool captureActive = false;
    };
    struct ViewState {
        QString summary;
        bool showsCaution = false;
        QString advice;
        QString buttonHelp;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& in);
};

}  // namespace velmorant
