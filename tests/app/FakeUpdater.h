#pragma once
// An updater that only records what it is told, its answers set by the test; and a model whose
// update controller runs over one.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "app/UpdateWiring.h"
#include "app/UpdaterBackend.h"

namespace velmorant::test {

class FakeUpdater final : public UpdaterBackend {
public:
    std::optional<std::string> startError;
    std::string feed = "https://updates.example.com/feed.json";
    bool automatic = false;
    double interval = 0;
    int userChecks = 0;
    std::optional<Date> lastCheck;
    /// Runs inside the operator's check, as an updater that answers at once would.
    std::function<void()> duringCheck;

    std::optional<std::string> start() override { return startError; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
    void setUpdateCheckInterval(double seconds) override { interval = seconds; }
    std::string feedURL() const override { return feed; }
    std::optional<Date> lastUpdateCheckDate() const override { return lastCheck; }
    void checkForUpdates() override {
        ++userChecks;
        if (duringCheck) duringCheck();
    }
    UpdaterDelegate* delegate() const { return delegate_; }
};

/// A model holding an update controller over a fake updater, as start-up leaves it.
struct UpdatingModel {
    std::shared_ptr<AppState> state = makeState();
    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
    std::shared_ptr<UpdateController> controller;

    explicit UpdatingModel(std::optional<std::string> startError = std::nullopt) {
        updater->startError = std::move(startError);
        controller = makeUpdateController(state, updater);
        state->updateController.set(controller);
    }
    void startStreaming() {
        state->stream.mutate([](StreamStatus& s) { s.state = StreamState::connecting(); });
    }
};

}  // namespace velmorant::test
