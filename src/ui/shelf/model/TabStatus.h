#pragma once
// What a shelf tab's button says about its pane without opening it: the running clip exports,
// Program media playing, the stream being live. `derive` is pure; `read` copies its inputs from
// the model; `TabBadge` draws the mark.
#include <string>
#include <variant>

#include <QColor>

#include "ui/kit/model/ShelfTab.h"

namespace velmorant {

class ReplayActionsModel;
struct MediaState;
struct StreamingState;

struct TabStatus {
    struct Count {
        long long n = 0;
        bool operator==(const Count&) const = default;
    };
    struct Dot {
        QColor colour;
        bool operator==(const Dot&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };
    using Mark = std::variant<Count, Dot, None>;

    /// The model values the marks read.
    struct Inputs {
        long long pendingExports = 0;
        bool mediaPlaying = false;
        /// The main stream is live (connecting, reconnecting and the rest do not count).
        bool streamLive = false;
        bool operator==(const Inputs&) const = default;
    };

    Mark mark = None{};
    /// The tab button's accessible value; empty when there is nothing to say.
    std::string accessibilityValue;
    /// Appended to the tab button's help text; empty when there is nothing to say.
    std::string helpSuffix;
    bool operator==(const TabStatus&) const = default;

    static TabStatus derive(ShelfTab tab, const Inputs& inputs);
    static Inputs read(const ReplayActionsModel& replay, const MediaState& media, const StreamingState& streaming);
};

}  // namespace velmorant
