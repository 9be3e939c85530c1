#pragma once
// The test model and colour checks of the interface's tests that make no widget: no application
// object is made, so a test program that includes only this runs without a QApplication.
#include <cstdlib>
#include <memory>

#include <QColor>

#include "AppTestSupport.h"

namespace velmorant::test {

/// A real model over an in-memory defaults store, as a test run builds it, with no engines.
/// `drain()` delivers what the model posted to the main thread.
struct FakeAppState {
    std::unique_ptr<AppState> state = makeState();
    AppState& operator*() { return *state; }
    AppState* operator->() { return state.get(); }
    void drain() { mainExecutor().drain(); }
};

/// Each channel within `tolerance`.
inline bool near(const QColor& a, const QColor& b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace velmorant::test
