#pragma once
// The test program's application object and a real model over an in-memory defaults store,
// with no engines.
#include <QApplication>

#include "ModelTestSupport.h"
#include "support/QtApplicationEnvironment.h"

namespace velmorant::test {

inline testing::Environment* const timelineApplication =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment<QApplication>);

}  // namespace velmorant::test
