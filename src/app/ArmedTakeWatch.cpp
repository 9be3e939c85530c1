#include "app/ArmedTakeWatch.h"

#include <chrono>

#include "app/AppState.h"
#include "base/MainScheduler.h"
#include "control/ArmedTakeController.h"

namespace velmorant {

namespace {

class ModelArmedTake final : public ArmedTakeController::Host {
public:
    explicit ModelArmedTake(AppState& state) : state_(state) {}

    std::optional<ProgramSource> pendingProgramSource() const override {
        return state_.streamsModel.pendingProgramSource();
    }
    void clearPendingProgramSource() override { state_.streamsModel.pendingProgramSource.set(std::nullopt); }
    double viewerDelaySeconds() const override { return state_.delayFigures().viewerDelaySeconds(); }

    void start(MainScheduler& scheduler, DeckSpeech& speech, std::function<double()> now) {
        controller = std::make_unique<ArmedTakeController>(*this, scheduler, speech, std::move(now));
        pending_ = state_.streamsModel.pendingProgramSource.connect(
            [this](const std::optional<ProgramSource>& source) { controller->pendingChanged(source); });
    }

    std::unique_ptr<ArmedTakeController> controller;

private:
    AppState& state_;
    Connection pending_;
};

}  // namespace

std::shared_ptr<ArmedTakeController> startArmedTakeController(AppState& state, MainScheduler& scheduler,
                                                              DeckSpeech& speech, std::function<double()> now) {
    if (!now)
        now = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    auto watch = std::make_shared<ModelArmedTake>(state);
    watch->start(scheduler, speech, std::move(now));
    ArmedTakeController* controller = watch->controller.get();
    return std::shared_ptr<ArmedTakeController>(std::move(watch), controller);
}

}  // namespace velmorant
