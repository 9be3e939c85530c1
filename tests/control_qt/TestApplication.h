#pragma once
// The one QApplication of these tests, on the offscreen platform. It is made before the first test
// and destroyed after the last, while Qt's own objects still exist: one held in a function's
// static would be destroyed at exit, after the input devices it owns lost their registry.
#include <QApplication>

#include "support/QtApplicationEnvironment.h"

namespace velmorant::test {

class OffscreenApplicationEnvironment : public QtApplicationEnvironment<QApplication> {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QtApplicationEnvironment<QApplication>::SetUp();
    }
};

inline testing::Environment* const offscreenApplication =
    testing::AddGlobalTestEnvironment(new OffscreenApplicationEnvironment);

inline QApplication& application() { return *static_cast<QApplication*>(QApplication::instance()); }

}  // namespace velmorant::test
