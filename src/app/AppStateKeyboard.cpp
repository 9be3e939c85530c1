// The deck's keyboard over this model: the keys' actions beyond the deck operations reach the
// model's own members and, for the switcher and the media in Preview, the engine services. The
// edit selection, the problem markers and the switcher's Auto have no model action yet: those
// keys are consumed and do nothing until the model has them.
#include <algorithm>

#include "app/AppStateKeyboard.h"

#include "app/AppState.h"
#include "settings/DefaultsStore.h"

namespace velmorant {

namespace {

class ModelKeyActions final : public DeckKeyActions {
public:
    explicit ModelKeyActions(AppState& state) : state_(state) {}

    bool switcherCanSwitch() const override { return state_.switcher().inputs.size() >= 2; }
    bool switcherMediaIsOnPreviewMonitor() const override {
        const auto& cue = state_.switcherMediaCue();
        return cue && state_.switcher().previewID == cue->inputID;
    }
    bool hasEditSelection() const override { return false; }

    void selectReplayAngle(int number) override {
        if (!state_.services()) return;
        if (number == 0) {
            state_.services()->selectReplayAngle(std::nullopt);
            return;
        }
        for (const SwitcherInputState& input : state_.replayAngleChoices())
            if (input.number == number) state_.services()->selectReplayAngle(input.id);
    }
    void switcherPreviewNumber(int number) override {
        if (const auto input = inputNumbered(number); input && state_.services())
            state_.services()->switcherPreview(*input);
    }
    void switcherCutNumber(int number) override {
        if (const auto input = inputNumbered(number); input && state_.services()) state_.services()->switcherCut(*input);
    }
    void switcherAuto() override {}
    void addMarker(std::optional<MarkerCategory> category) override { state_.addMarker(category); }
    void setNextMarkerCategory(MarkerCategory category) override { state_.replayModel.nextMarkerCategory.set(category); }
    void markProblem() override {}
    void jumpToProblem(int) override {}
    void confirmPendingProgramSource() override { state_.confirmPendingProgramSource(); }
    void previewMediaTogglePlay() override {
        if (state_.services()) state_.services()->previewMediaTogglePlay();
    }
    void previewMediaStep(double) override {}
    void switcherMediaTogglePlay() override {
        if (const auto& cue = state_.switcherMediaCue(); cue && state_.services())
            state_.services()->switcherMediaTogglePlay(cue->inputID);
    }
    void switcherMediaStep(double) override {}
    void rippleDeleteSelection() override {}
    void removeSelection() override {}
    void choosePointerTool() override { state_.editTool.set(EditTool::pointer); }
    void chooseRangeTool() override { state_.editTool.set(EditTool::range); }
    void chooseBladeTool() override { state_.editTool.set(EditTool::blade); }

private:
    std::optional<Uuid> inputNumbered(int number) const {
        for (const SwitcherInputState& input : state_.switcher().inputs)
            if (input.number == number) return input.id;
        return std::nullopt;
    }

    AppState& state_;
};

// The model as the program watcher reads it; every change it watches tells the watcher.
class ModelWatch final : public ProgramWatchModel {
public:
    explicit ModelWatch(AppState& state) : state_(state), deck_(makeDeckModel(state)) {
        const auto tell = [] {
            if (DeckProgramWatcher* watcher = DeckProgramWatcher::current()) watcher->modelChanged();
        };
        // The delay, Program, the engine, and every input of what Preview shows.
        connections_.push_back(state.programDelay.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.program.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.engine.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.sidebar.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.mediaPreviewCue.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.switcher.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.replayModel.archive.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.streamsModel.pendingProgramSource.connect([tell](const auto&) { tell(); }));
    }

    DeckModel& deck() override { return *deck_; }
    std::optional<Uuid> seriesID() const override { return state_.engine().seriesID; }
    double minimumSafetySeconds() const override { return state_.settings().minimumSafetySeconds(); }
    double bufferDurationSeconds() const override { return state_.settings().bufferDurationSeconds(); }
    std::optional<double> runningDelaySeconds() const override { return state_.delayFigures().runningDelaySeconds(); }
    bool holdingPlaylistOnProgram() const override {
        return state_.program().source == ProgramSource::media && state_.media().playlistKind == PlaylistKind::holding;
    }
    std::optional<TransitionStyle> holdingPlaylistTransition() const override {
        if (const std::optional<MediaPlaylist> holding = state_.holdingPlaylist()) return holding->transition;
        return std::nullopt;
    }
    std::optional<double> guardedBufferSeconds(double forDelay, double current) const override {
        return AppSettings::guardedBufferSeconds(forDelay, current);
    }
    double largestBufferPreset() const override { return AppSettings::bufferPresets.back(); }
    std::optional<double> storedDouble(std::string_view key) const override {
        const auto& defaults = state_.settings().defaults();
        const std::optional<nlohmann::json> value = defaults ? defaults->object(key) : std::nullopt;
        if (!value || !value->is_number()) return std::nullopt;
        return value->get<double>();
    }
    void storeDouble(std::string_view key, std::optional<double> value) override {
        const auto& defaults = state_.settings().defaults();
        if (!defaults) return;
        if (value)
            defaults->set(key, *value);
        else
            defaults->remove(key);
    }
    std::optional<std::string> delayDiskAdvice(double seconds) const override {
        return state_.delayDiskEstimate(seconds).warning;
    }
    std::optional<std::string> guardBufferForDelay(double seconds) override { return state_.guardBufferForDelay(seconds); }
    void applyMinimumSafetyKeepingRunningDelay(double seconds) override {
        state_.applyMinimumSafetyKeepingRunningDelay(seconds);
    }
    void setBufferDuration(double seconds) override { state_.setBufferDuration(seconds); }
    void dismissAlert(const Uuid& id) override { state_.alertsModel.dismissAlert(id); }
    void endStaleEmergency() override {
        if (state_.services()) state_.services()->endStaleEmergency();
    }
    void clearEmergency() override {
        if (state_.services()) state_.services()->clearEmergency();
    }

private:
    AppState& state_;
    std::unique_ptr<DeckModel> deck_;
    std::vector<Connection> connections_;
};

}  // namespace

void setProgramSourceManually(AppState& state, ProgramSource source) {
    const std::unique_ptr<DeckModel> deck = makeDeckModel(state);
    setProgramSourceManually(*deck, source);
}

std::shared_ptr<ProgramWatchModel> startProgramWatcher(AppState& state, MainScheduler& scheduler) {
    auto watch = std::make_shared<ModelWatch>(state);
    DeckProgramWatcher::start(watch, scheduler);
    return watch;
}

std::shared_ptr<DeckKeyboard> makeDeckKeyboard(AppState& state) {
    struct Held {
        explicit Held(AppState& state) : deck(makeDeckModel(state)), actions(state) {
            keyboard.setModel(deck.get(), &actions);
        }
        std::unique_ptr<DeckModel> deck;
        ModelKeyActions actions;
        DeckKeyboard keyboard;
    };
    auto held = std::make_shared<Held>(state);
    return std::shared_ptr<DeckKeyboard>(held, &held->keyboard);
}

}  // namespace velmorant
