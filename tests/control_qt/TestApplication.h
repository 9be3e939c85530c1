#pragma once
// The one QApplication of these tests, on the offscreen platform.
#include <QApplication>

namespace velmorant::test {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "test_control_qt";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

}  // namespace velmorant::test
