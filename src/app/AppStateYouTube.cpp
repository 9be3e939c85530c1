// The model's YouTube actions: the component over the model's media, switcher and Preview.
#include "app/AppState.h"
#include "app/MainScheduler.h"
#include "base/MainScheduler.h"
#include "settings/AppSettings.h"
#include "youtube/YTDLP.h"

namespace velmorant {

namespace {

class ModelYouTubeHost final : public YouTubeModelHost {
public:
    explicit ModelYouTubeHost(AppState& state) : state_(state) {}

    void importMedia(const std::filesystem::path& file, std::optional<Uuid> into,
                     std::function<void(MediaImportReport)> completion) override {
        state_.importMedia({file}, into, std::nullopt, false, std::move(completion));
    }
    std::optional<MediaAsset> asset(const std::filesystem::path& forFile) override { return state_.asset(forFile); }
    std::optional<std::string> assetName(const Uuid& id) override {
        const auto& assets = state_.mediaModel.assetsByID();
        const auto found = assets.find(id);
        if (found == assets.end()) return std::nullopt;
        return found->second.name;
    }
    int64_t switcherInputCount() override { return state_.switcherInputCount(); }
    void addSwitcherMediaInput(const Uuid& assetID, const std::string& name) override {
        state_.addSwitcherMediaInput(assetID, name);
    }
    std::optional<Uuid> mediaPreviewCueAsset() override {
        const auto& cue = state_.mediaPreviewCue();
        return cue ? std::optional<Uuid>(cue->assetID) : std::nullopt;
    }
    bool programSourcePending() override { return state_.streamsModel.pendingProgramSource().has_value(); }
    bool deckIsParked() override { return state_.deckIsParked(); }
    void cueMediaInPreview(const Uuid& assetID) override { state_.cueMediaInPreview(assetID); }
    void postAlert(OperatorAlert alert) override { state_.alertsModel.append(std::move(alert)); }

private:
    AppState& state_;
};

}  // namespace

YouTubeModel& AppState::youTube() {
    if (youTubeModel_) return *youTubeModel_;
    YouTubeModel::Environment environment = youTubeEnvironment;
    if (!environment.tool || !environment.makeImporter) {
        auto tool = std::make_shared<YTDLP>(YTDLP::Configuration::standard(AppSettings::isDevelopmentCopy()));
        if (!environment.tool) environment.tool = makeYouTubeSupportTool(tool);
        if (!environment.makeImporter) environment.makeImporter = [tool] { return makeYouTubeVideoSource(tool); };
    }
    if (!environment.mainExecutor) environment.mainExecutor = &mainExecutor_;
    if (!environment.scheduler) environment.scheduler = scheduler ? scheduler : &QtMainScheduler::shared();
    youTubeHost_ = std::make_unique<ModelYouTubeHost>(*this);
    youTubeModel_ = std::make_unique<YouTubeModel>(YouTubeModel::Fields{youTubeSupport, youTubeImport}, *youTubeHost_,
                                                   *settings_, std::move(environment));
    return *youTubeModel_;
}

void AppState::refreshYouTubeSupport() { youTube().refreshSupport(); }
void AppState::installYouTubeSupport() { youTube().installSupport(); }
void AppState::updateYouTubeSupport() { youTube().updateSupport(); }
std::optional<std::string> AppState::youTubeInputRefusal() { return youTube().inputRefusal(); }

void AppState::startYouTubeImport(const std::string& link, std::optional<Uuid> into, bool asSwitcherInput) {
    youTube().startImport(link, into, asSwitcherInput);
}

void AppState::cancelYouTubeImport() { youTube().cancelImport(); }
void AppState::clearYouTubeImport() { youTube().clearImport(); }

void AppState::stopYouTubeImportForQuit(double timeout, std::function<void()> completion) {
    // Without the component nothing was ever started.
    if (!youTubeModel_) {
        if (completion) completion();
        return;
    }
    youTubeModel_->stopImportForQuit(timeout, std::move(completion));
}

std::shared_ptr<YouTubeImportTask> AppState::youTubeImportTask() const {
    return youTubeModel_ ? youTubeModel_->importTask() : nullptr;
}

}  // namespace velmorant
