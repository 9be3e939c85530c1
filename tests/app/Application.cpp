#include <gtest/gtest.h>

#include <QApplication>

#include "support/QtApplicationEnvironment.h"

namespace velmorant {
namespace {

// The windows and the deck-window guard over them are widgets: they need a QApplication.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment<QApplication>);

}  // namespace
}  // namespace velmorant
