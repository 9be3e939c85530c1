#pragma once
// The outputs' tests' displays (a primary laptop panel and external displays by connector) and
// their windows.
#include <QApplication>
#include <QWidget>

#include "ui/outputs/FakeScreenDirectory.h"
#include "ui/outputs/FullScreenWindow.h"
#include "ui_outputs_model/Displays.h"

namespace velmorant::test {

/// The visible full-screen windows of type `Window`.
template <class Window>
int visibleWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (dynamic_cast<Window*>(widget) && widget->isVisible()) ++count;
    return count;
}

}  // namespace velmorant::test
