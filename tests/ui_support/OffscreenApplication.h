#pragma once
// The one QApplication of a widget benchmark, on the offscreen platform so it runs without a
// display and draws the same everywhere.
#include <QApplication>

namespace velmorant::test {

inline QApplication& offscreenApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

}  // namespace velmorant::test
