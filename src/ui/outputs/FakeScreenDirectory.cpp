#include "ui/outputs/FakeScreenDirectory.h"

#include <algorithm>

#include <QWidget>

namespace velmorant {

bool FakeScreenDirectory::placeFullScreen(QWidget& window, const DisplayInfo& display) {
    if (!this->display(display.id)) return false;
    window.setGeometry(display.geometry);
    window.show();
    lastPlaced = display;
    return true;
}

void FakeScreenDirectory::plug(DisplayInfo display) {
    if (display.isPrimary)
        displays_.insert(displays_.begin(), std::move(display));
    else
        displays_.push_back(std::move(display));
    changed_.emit();
}

void FakeScreenDirectory::unplug(const std::string& id) {
    std::erase_if(displays_, [&](const DisplayInfo& display) { return display.id == id; });
    changed_.emit();
}

void FakeScreenDirectory::set(std::vector<DisplayInfo> displays) {
    displays_ = std::move(displays);
    changed_.emit();
}

}  // namespace velmorant
