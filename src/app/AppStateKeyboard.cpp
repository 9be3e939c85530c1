// The deck's keyboard and the program watcher over this model: the keys act through the deck's
// view of the model, whose actions are the model's own members.
#include <algorithm>

#include "app/AppStateKeyboard.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/DelayDiskEstimate.h"
#include "base/MainScheduler.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"

namespace velmorant {

namespace {

// The model as the program watcher reads it; every change it watches tells the watcher.
class ModelWatch final : public ProgramWatchModel {
public:
    // Builds a deck view of its own and subscribes to the model. The handlers carry no values:
    // they only report that something changed, and the watcher reads what it needs through the
    // overrides below.
    explicit ModelWatch(AppState& state) : state_(state), deck_(makeDeckModel(state)) {
        // Looks up the current watcher at each change and captures nothing, so a change that
        // arrives while no watcher is current is simply dropped.
        const auto tell = [] {
            if (DeckProgramWatcher* watcher = DeckProgramWatcher::current()) watcher->modelChanged();
        };
        // The delay, Program, the engine, and every input of what Preview shows.
        connections_.push_back(state.programDelay.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.program.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.engine.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.sidebar.connect([tell](const auto&) { tell(); }));
        // Preview's source also follows the replay player's mode and Edit mode's review.
        connections_.push_back(state.replay.connect([tell](const auto&) { tell(); }));
        connections_.push_back(state.replayModel.isReviewing.connect([tell](const auto&) { tell(); }));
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
    // Both tests are needed: Program can show media from another kind of playlist, and the
    // playlist kind alone does not say that Program is showing media.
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
    // Takes the last preset, so the list must stay non-empty and in ascending order.
    double largestBufferPreset() const override { return AppSettings::bufferPresets.back(); }
    // No store, no such key and a value that is not a number all read as empty. A stored 30 comes
    // back as 30.0, while a stored text "30" gives nothing.
    std::optional<double> storedDouble(std::string_view key) const override {
        const auto& defaults = state_.settings().defaults();
        const std::optional<nlohmann::json> value = defaults ? defaults->object(key) : std::nullopt;
        if (!value || !value->is_number()) return std::nullopt;
        return value->get<double>();
    }
    // An empty value removes the key, so the next storedDouble answers empty and not zero. Without
    // a store the write is dropped silently.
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
    void endStaleEmergency() override { state_.endStaleEmergency(); }
    void clearEmergency() override {
        if (state_.services()) state_.services()->clearEmergency();
    }

private:
    AppState& state_;
    std::unique_ptr<DeckModel> deck_;
    // Declared last and so destroyed first: the connections go before the deck does.
    std::vector<Connection> connections_;
};

}  // namespace

void setProgramSourceManually(AppState& state, ProgramSource source) {
    // A temporary view that lives for this one call. The call below picks the overload taking a
    // DeckModel, so this does not call itself.
    const std::unique_ptr<DeckModel> deck = makeDeckModel(state);
    setProgramSourceManually(*deck, source);
}

std::shared_ptr<ProgramWatchModel> startProgramWatcher(AppState& state, MainScheduler& scheduler) {
    auto watch = std::make_shared<ModelWatch>(state);
    DeckProgramWatcher::start(watch, scheduler);
    return watch;
}

std::shared_ptr<DeckKeyboard> makeDeckKeyboard(AppState& state) {
    // The keyboard is given a raw pointer to the deck, so the deck is declared first: it is built
    // before the keyboard and destroyed after it.
    struct Held {
        explicit Held(AppState& state) : deck(makeDeckModel(state)) { keyboard.setModel(deck.get()); }
        std::unique_ptr<DeckModel> deck;
        DeckKeyboard keyboard;
    };
    auto held = std::make_shared<Held>(state);
    // Points at the keyboard but shares ownership of the whole Held, so the deck stays alive until
    // the last copy of the returned pointer is gone.
    return std::shared_ptr<DeckKeyboard>(held, &held->keyboard);
}

}  // namespace velmorant
