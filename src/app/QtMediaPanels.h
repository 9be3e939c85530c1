#pragma once
// The media actions' questions as Qt dialogs: a non-native QFileDialog, which lets files and
// folders be chosen together and shows the message as a label, and a QMessageBox.
#include "app/MediaPanels.h"

class QWidget;

namespace velmorant {

class QtMediaPanels final : public MediaPanels {
public:
    std::vector<std::filesystem::path> chooseFiles(const OpenPanelRequest& request) override;
    bool askRelinkAll(const std::string& message, const std::string& informativeText) override;
};

}  // namespace velmorant
