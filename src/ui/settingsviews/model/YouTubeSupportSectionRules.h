#pragma once
// What the Input page's YouTube Support section shows for the model's `youTubeSupport` status:
// the tool's row, the runtime row, the progress or note, and which actions it offers.
#include <string>

#include <QString>

#include "app/YouTubeModel.h"

namespace velmorant {

struct YouTubeSupportSectionRules {
    enum class Actions { install, update, systemPackage, other };
    enum class Progress { none, indeterminate, determinate, note };

    struct ViewState {
        /// Empty: no symbol.
        std::string statusSymbol;
        QString statusText;
        bool statusIsPrimary = false;
        bool checkEnabled = true;
        bool showsRuntimeRow = false;
        bool runtimeFound = false;
        Progress progress = Progress::none;
        /// 0 … 1000 of the determinate bar.
        int progressValue = 0;
        QString progressSpoken;
        QString message;
        Actions actions = Actions::install;
        bool installEnabled = false;
        bool updateEnabled = false;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const YouTubeSupportStatus& status);
};

}  // namespace velmorant
