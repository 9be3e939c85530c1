/*
 * Keeps a display list in memory and emits one notice per edit, after the list is updated, so
 * listeners read the new state.
 */
#include "ui/outputs/model/FakeDisplays.h"

#include <algorithm>

namespace velmorant {

bool FakeDisplays::placeFullScreen(QWidget&, const DisplayInfo& display) {
    if (!this->display(display.id)) return false;
    lastPlaced = display;
    return true;
}

void FakeDisplays::plug(DisplayInfo display) {
    // Keeps the primary display at the front, where chooseOutputDisplay expects the main one.
    if (display.isPrimary)
        displays_.insert(displays_.begin(), std::move(display));
    else
        displays_.push_back(std::move(display));
    changed_.emit();
}

void FakeDisplays::unplug(const std::string& id) {
    // An unknown identifier removes nothing, but the notice still goes out.
    std::erase_if(displays_, [&](const DisplayInfo& display) { return display.id == id; });
    changed_.emit();
}

void FakeDisplays::set(std::vector<DisplayInfo> displays) {
    displays_ = std::move(displays);
    changed_.emit();
}

}  // namespace velmorant
