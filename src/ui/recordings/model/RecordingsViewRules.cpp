/*
 * Decides what the recordings pane shows and offers, as functions of their arguments with no state
 * kept between calls. derive() and menuItems() share isOpenOnDeck(), so the button and the menu
 * agree on which session is open.
 */
#include "ui/recordings/model/RecordingsViewRules.h"

#include <algorithm>

#include "recording/MountTable.h"

namespace velmorant {

namespace {

constexpr const char* hintText =
    "Select a finished session and open it on the deck to review it, mark it and export clips.";

// Both paths pass through standardizedPath, so two spellings it brings to one form count as the
// same folder.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return standardizedPath(a) == standardizedPath(b);
}

}  // namespace

bool RecordingsViewRules::isOpenOnDeck(const RecordingSessionInfo& row,
                                  const std::optional<std::filesystem::path>& archiveURL) {
    return archiveURL && sameFolder(*archiveURL, row.url);
}

RecordingsViewRules::ViewState RecordingsViewRules::derive(const Inputs& in) {
    ViewState result;
    // An unset width of 0 counts as full: 0 gives four drive columns, 699 gives two and 700 gives
    // four.
    result.compact = isCompact(in.width);
    result.driveColumns = result.compact ? 2 : 4;
    result.placeholder = in.recordings.empty();
    const RecordingSessionInfo* selected = nullptr;
    // An id that is no longer in the list leaves `selected` null and is treated as no selection.
    if (in.selection)
        for (const auto& row : in.recordings)
            if (row.id == *in.selection) {
                selected = &row;
                break;
            }
    const bool finishedSelected = selected && !selected->isCurrent;
    const bool onlyCurrent =
        std::all_of(in.recordings.begin(), in.recordings.end(), [](const auto& row) { return row.isCurrent; });
    // The hint needs a finished session to point at: a list holding just the running one gets
    // none.
    if (!in.recordings.empty() && !onlyCurrent && !finishedSelected) result.hint = hintText;
    result.openVisible = finishedSelected;
    result.openAlreadyOpen = finishedSelected && isOpenOnDeck(*selected, in.archiveURL);
    return result;
}

// A running session gets the reveal item alone, a finished one open on the deck gets open and
// reveal, and other sessions get all three.
std::vector<RecordingsViewRules::MenuItem> RecordingsViewRules::menuItems(
    const RecordingSessionInfo& row, const std::optional<std::filesystem::path>& archiveURL) {
    std::vector<MenuItem> items;
    if (!row.isCurrent) items.push_back({"Open on the Deck", MenuAction::open});
    items.push_back({"Show in File Manager", MenuAction::reveal});
    // The running session is being written and the one open on the deck is being read.
    if (!row.isCurrent && !isOpenOnDeck(row, archiveURL))
        items.push_back({"Move to Trash", MenuAction::trash, true, true});
    return items;
}

}  // namespace velmorant
