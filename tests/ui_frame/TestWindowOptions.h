#pragma once
// The deck window's options in a test: no start-up task, and the windows it opens noted in
// `opened` when given.
#include <string>
#include <string_view>
#include <vector>

#include "ui/frame/MainWindow.h"

namespace velmorant {

inline MainWindow::Options testOptions(std::vector<std::string>* opened = nullptr) {
    MainWindow::Options options;
    options.skipStartupTask = true;
    if (opened) options.openWindow = [opened](std::string_view id) { opened->emplace_back(id); };
    return options;
}

}  // namespace velmorant
