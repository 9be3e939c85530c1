#pragma once
// A model over an in-memory defaults store, as a test run builds it.
#include <string>
#include <vector>

#include "app/FakeServices.h"
#include "app/AppState.h"
#include "SettingsTestSupport.h"

namespace velmorant::test {

/// The executor of every test model: tests drain it to deliver device changes and log entries.
inline ManualExecutor& mainExecutor() {
    static ManualExecutor executor;
    return executor;
}

inline std::unique_ptr<AppState> makeState(std::shared_ptr<DefaultsStore> store = nullptr) {
    auto state = std::make_unique<AppState>(
        std::make_unique<AppSettings>(store ? std::move(store) : std::make_shared<InMemoryDefaultsStore>(), testRun()),
        mainExecutor());
    mainExecutor().drain();
    return state;
}

}  // namespace velmorant::test
