#pragma once
// The test program's application object and a real model over an in-memory defaults store,
// with no engines.
#include <QApplication>

#include "AppTestSupport.h"
#include "support/QtApplicationEnvironment.h"

namespace velmorant::test {

inline testing::Environment* const timelineApplication =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment<QApplication>);

struct FakeAppState {
    std::unique_ptr<AppState> state = makeState();
    AppState& operator*() { return *state; }
    AppState* operator->() { return state.get(); }
    void drain() { mainExecutor().drain(); }
};

}  // namespace velmorant::test
