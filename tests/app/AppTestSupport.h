#pragma once
// A model over an in-memory defaults store, as a test run builds it.
#include <string>
#include <vector>

#include "app/FakeServices.h"
#include "app/AppState.h"
#include "SettingsTestSupport.h"

namespace velmorant::test {

inline std::unique_ptr<AppState> makeState(std::shared_ptr<DefaultsStore> store = nullptr) {
    return std::make_unique<AppState>(
        std::make_unique<AppSettings>(store ? std::move(store) : std::make_shared<InMemoryDefaultsStore>(), testRun()));
}

}  // namespace velmorant::test
