#pragma once
// A coordinator over a test model for the engine benchmarks: recordings and clips in a temporary
// folder, manual timers and the tests' main executor; shut down and drained when it goes.
#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "app/MainScheduler.h"
#include "engine/EngineCoordinator.h"
#include "settings/CredentialStore.h"
#include "support/TestSupport.h"

namespace velmorant::test {

struct BenchCoordinator {
    /// `adjust` sets what a benchmark needs of the model and the environment before the
    /// coordinator is made.
    /// `store` holds the stream keys; an empty in-memory one when none is given.
    explicit BenchCoordinator(
        const std::function<void(AppState&, EngineCoordinator::Environment&)>& adjust = {},
        std::shared_ptr<CredentialStore> store = nullptr) {
        model->settings().recordingRootURL.set(folder.path() / "recordings");
        model->settings().clipDirectoryURL.set(folder.path() / "clips");
        EngineCoordinator::Environment environment;
        environment.mainExecutor = &mainExecutor();
        environment.scheduler = &scheduler;
        environment.mode = normalRun();
        environment.underTest = true;
        if (adjust) adjust(*model, environment);
        if (!store) store = std::make_shared<InMemoryCredentialStore>();
        coordinator = std::make_shared<EngineCoordinator>(*model, std::move(store),
                                                          folder.path() / "presets", folder.path() / "media",
                                                          std::move(environment));
        mainExecutor().drain();
    }
    ~BenchCoordinator() {
        coordinator->shutdown(nullptr);
        coordinator.reset();
        mainExecutor().drain();
    }

    TemporaryFolder folder;
    std::unique_ptr<AppState> model = makeState();
    ManualScheduler scheduler;
    std::shared_ptr<EngineCoordinator> coordinator;
};

}  // namespace velmorant::test
