/*
 * Compares monitor headers, words their accessibility text and chooses how a subtitle gives way.
 */
#include "ui/stage/model/MonitorHeader.h"

namespace velmorant {

// Written out because `std::function` has no equality between two functions. A field added to the
// header must be added here too, or its changes go unnoticed.
bool MonitorHeader::operator==(const MonitorHeader& other) const {
    return title == other.title && titleHelp == other.titleHelp &&
           titleHelpLeaf.has_value() == other.titleHelpLeaf.has_value() &&
           titleAccessoryPriority == other.titleAccessoryPriority && subtitle == other.subtitle &&
           subtitleLeaf.has_value() == other.subtitleLeaf.has_value() && subtitleRole == other.subtitleRole &&
           subtitleSymbol == other.subtitleSymbol && subtitleSymbolRole == other.subtitleSymbolRole &&
           subtitleWins == other.subtitleWins;
}

std::string MonitorHeader::accessibilityText(const std::string& title, const std::string& subtitle,
                                            const std::optional<std::string>& slateTitle) {
    // "Live", "Input 2" and "No Signal" give "Live, Input 2. No Signal"; with an empty subtitle,
    // "Live. No Signal".
    std::string text = title;
    if (!subtitle.empty()) text += ", " + subtitle;
    if (slateTitle) text += ". " + *slateTitle;
    return text;
}

std::vector<MonitorHeader::SubtitleForm> MonitorHeader::subtitleForms(bool subtitleWins) {
    // Both lists end in `nothing`, which needs no room.
    if (subtitleWins) return {SubtitleForm::full, SubtitleForm::truncated, SubtitleForm::nothing};
    return {SubtitleForm::full, SubtitleForm::symbolOnly, SubtitleForm::nothing};
}

Qt::TextElideMode MonitorHeader::subtitleElideMode(std::optional<Theme::Role> role) {
    // An absent role is not equal to caution and so elides in the middle.
    return role == Theme::Role::caution ? Qt::ElideRight : Qt::ElideMiddle;
}

}  // namespace velmorant
