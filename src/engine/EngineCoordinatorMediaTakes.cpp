// Media takes: the take from the preview to Program runs over the media service; what it tells
// reaches the model here (Program's source, the alerts). Main thread.
#include "app/AlertsModel.h"
#include "app/ProgramState.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaTakeHost.h"
#include "mediaservice/MediaTake.h"

namespace velmorant {

std::unique_ptr<MediaTakeHost> EngineCoordinator::makeMediaTakeHost() {
    class Host final : public MediaTakeHost {
    public:
        explicit Host(const EngineModelLink& model) : model_(model) {}

        void programShowsMedia() override { model_.programState.showSource(ProgramSource::media); }

        void warn(const std::string& title, const std::string& detail) override {
            model_.alertsModel.post(OperatorAlert::Severity::warning, title, detail);
        }

    private:
        EngineModelLink model_;
    };
    return std::make_unique<Host>(model_);
}

void EngineCoordinator::takeMediaPreview() { media_.take->start(); }

void EngineCoordinator::cancelPendingTake() { media_.take->cancel(); }

}  // namespace velmorant
