// The emergency cut of the delayed Program runs beside the delay channel; what it reads and
// tells of the show is answered here from the model, the settings and the media service. Main
// thread.
#include "app/AlertsModel.h"
#include "app/DelayEditsModel.h"
#include "app/MediaModel.h"
#include "app/ProgramState.h"
#include "delaychannel/EmergencyCut.h"
#include "delaychannel/EmergencyCutHost.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "mediaservice/MediaTake.h"
#include "media/MediaLibrary.h"
#include "settings/AppSettings.h"

namespace velmorant {

// Gives the emergency cut its view of the show: a local Host class answers its questions from the
// settings, the model and the media library, and passes its orders on to the model, the Program
// player and the media take. The cut, clear and stale-end calls below go straight to the emergency
// object. Host keeps the media service and the take by reference, so both must exist before this
// is called and must outlive the returned host.
std::shared_ptr<EmergencyCutHost> EngineCoordinator::makeEmergencyCutHost() {
    class Host final : public EmergencyCutHost {
    public:
        Host(const EngineModelLink& model, MediaService& media, MediaTake& take)
            : model_(model), media_(media), take_(take) {}

        EmergencyFallback fallback() const override { return model_.settings.emergencyFallback(); }

        // An asset counts only if the model still lists it and the library finds it available. An
        // id the model does not list gives false without the library being asked.
        bool assetAvailable(const Uuid& asset) const override {
            const auto assets = model_.mediaModel.assetsByID();
            return assets.find(asset) != assets.end() && media_.library().checkAvailable(asset);
        }

        bool delayEnabled() const override { return model_.settings.programDelayEnabled(); }

        bool emergencyActive() const override { return model_.delayEditsModel.isEmergencyActive(); }

        void setEmergencyActive(bool active) override { model_.delayEditsModel.isEmergencyActive.set(active); }

        void programShows(ProgramSource source) override { model_.programState.showSource(source); }

        void critical(const std::string& title, const std::string& detail) override {
            model_.alertsModel.post(OperatorAlert::Severity::critical, title, detail);
        }

        void warn(const std::string& title, const std::string& detail) override {
            model_.alertsModel.post(OperatorAlert::Severity::warning, title, detail);
        }

        void withdraw(const std::string& title) override { model_.alertsModel.withdraw(title); }

        // Drops the same pending take that EngineCoordinator::cancelPendingTake cancels.
        void cancelPendingTake() override { take_.cancel(); }

        MediaPlayer& programPlayer() override { return *media_.programPlayer(); }

        // The playlist is handed over as an ad hoc one and the playlist kind is cleared, so
        // currentPlaylistKind() then returns nullopt instead of the kind played before.
        void playsAdHoc(const MediaPlaylist& playlist) override {
            media_.setProgramAdHocPlaylist(playlist);
            media_.setCurrentPlaylistKind(std::nullopt);
        }

    private:
        EngineModelLink model_;
        MediaService& media_;
        MediaTake& take_;
    };
    return std::make_shared<Host>(model_, *media_.service, *media_.take);
}

void EngineCoordinator::emergencyCut() { replayDelay_.emergency->cut(); }

void EngineCoordinator::clearEmergency() { replayDelay_.emergency->clear(); }

void EngineCoordinator::endStaleEmergency() { replayDelay_.emergency->endStale(); }

}  // namespace velmorant
