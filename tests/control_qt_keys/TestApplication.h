#pragma once
// The one QGuiApplication of these tests, on the offscreen platform: key events take Qt's
// keyboard device and key texts its GUI side, and no test here makes a widget.
#include <QGuiApplication>

#include "support/QtApplicationEnvironment.h"

namespace velmorant::test {

class OffscreenApplicationEnvironment : public QtApplicationEnvironment<QGuiApplication> {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QtApplicationEnvironment<QGuiApplication>::SetUp();
    }
};

inline testing::Environment* const offscreenApplication =
    testing::AddGlobalTestEnvironment(new OffscreenApplicationEnvironment);

inline QGuiApplication& application() { return *static_cast<QGuiApplication*>(QGuiApplication::instance()); }

}  // namespace velmorant::test
