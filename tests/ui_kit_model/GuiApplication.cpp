// Fonts need Qt's font database, which needs a QGuiApplication (offscreen in a test run).
#include <QGuiApplication>

#include "support/QtApplicationEnvironment.h"

namespace velmorant {

[[maybe_unused]] testing::Environment* const guiApplication =
    testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment<QGuiApplication>);

}  // namespace velmorant
