#pragma once
// The one application object of these tests: Qt finds its speech engines through it. The voice
// needs no GUI, so a QCoreApplication serves.
#include <QCoreApplication>

#include "support/QtApplicationEnvironment.h"

namespace velmorant::test {

inline testing::Environment* const coreApplication =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment<QCoreApplication>);

inline QCoreApplication& application() { return *QCoreApplication::instance(); }

}  // namespace velmorant::test
