#pragma once
// The replay transport's host over the model: the transport is the model's replay status, the
// footage its clocks' available range, the settings and alerts the model's; choosing an angle
// and closing an earlier recording are the coordinator's, handed in. Main thread.
#include <functional>

#include "app/EngineModelLink.h"
#include "replayservice/ReplayTransportHost.h"

namespace velmorant {

class ModelReplayTransport final : public ReplayTransportHost {
public:
    struct Operations {
        std::function<void()> chooseDefaultAngle;
        std::function<void(bool restoringFeed)> closeArchiveAndLeave;
    };
    /// The model behind `model` outlives this.
    ModelReplayTransport(const EngineModelLink& model, Operations operations)
        : model_(model), operations_(std::move(operations)) {}

    ReplayTransportState transport() const override;
    void changeTransport(const std::function<void(ReplayTransportState&)>& change) override;
    bool hasFootage() const override;
    bool pausesOnEnter() const override;
    bool replaysProgram() const override;
    void inform(const std::string& title, const std::string& detail) override;
    void chooseDefaultAngle() override { operations_.chooseDefaultAngle(); }
    void closeArchiveAndLeave(bool restoringFeed) override { operations_.closeArchiveAndLeave(restoringFeed); }

private:
    EngineModelLink model_;
    Operations operations_;
};

}  // namespace velmorant
