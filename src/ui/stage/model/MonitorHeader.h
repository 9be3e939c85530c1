#pragma once
// The texts of a stage monitor's one-line header: its title and help, its subtitle (a plain
// text, a clock-driven leaf, a role and a symbol) and how the subtitle gives way short of room.
// A monitor's rules fill it; the monitor frame shows it. Also the header's accessibility text
// and the subtitle slot's fallbacks.
#include <optional>
#include <string>
#include <vector>

#include <QtCore/qnamespace.h>

#include "ui/kit/model/Theme.h"
#include "ui/stage/model/ClockLeafFunction.h"

namespace velmorant {

/// Leaf functions are told apart by presence only: a header with the same texts and the same
/// leaves present counts as unchanged.
struct MonitorHeader {
    std::string title;
    std::optional<std::string> titleHelp;
    /// Replaces `titleHelp` when present.
    std::optional<ClockLeafFunction> titleHelpLeaf;
    double titleAccessoryPriority = 0;
    /// The empty text means none.
    std::string subtitle;
    /// Shown instead of `subtitle` when present (the accessibility text keeps `subtitle`).
    std::optional<ClockLeafFunction> subtitleLeaf;
    std::optional<Theme::Role> subtitleRole;
    std::optional<std::string> subtitleSymbol;
    std::optional<Theme::Role> subtitleSymbolRole;
    /// Short of room, true keeps a truncated subtitle; false falls back to its symbol.
    bool subtitleWins = false;

    bool operator==(const MonitorHeader& other) const;
    /// The subtitle slot exists.
    bool hasSubtitleSlot() const { return !subtitle.empty() || subtitleSymbol || subtitleLeaf; }

    /// The subtitle slot's candidates, in the order the slot tries them.
    enum class SubtitleForm { full, truncated, symbolOnly, nothing };

    /// The accessibility text: the title; ", " and the subtitle when it is not empty; ". " and
    /// the slate's title when a slate shows.
    static std::string accessibilityText(const std::string& title, const std::string& subtitle,
                                         const std::optional<std::string>& slateTitle);
    /// The candidates of the subtitle slot: full, then truncated to 64 points or the symbol
    /// alone, then nothing.
    static std::vector<SubtitleForm> subtitleForms(bool subtitleWins);
    /// How a truncated subtitle loses text: at its end for the caution role, else in the middle.
    static Qt::TextElideMode subtitleElideMode(std::optional<Theme::Role> role);
};

}  // namespace velmorant
