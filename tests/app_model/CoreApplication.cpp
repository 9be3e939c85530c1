#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/QtApplicationEnvironment.h"

namespace {

// The model's timers and local event loops need an application object; none of these tests
// makes a widget, so a QCoreApplication serves.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new velmorant::test::QtApplicationEnvironment<QCoreApplication>);

}  // namespace
