#pragma once
// A model for the deck operations: a plain record of values the test sets, model actions that
// record their calls (and, where a later step reads it back, change the record as the model
// would), engine services that record theirs, and a voice that keeps what it was given. The
// process-wide speech queue and delay cue are reset around each test and batch on a manual
// clock.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/MainScheduler.h"
#include "control/DeckCue.h"
#include "control/DeckModel.h"
#include "control/DeckSpeech.h"
#include "RecordingActions.h"

namespace velmorant::test {

struct Announcement {
    std::string text;
    bool high = false;
    bool operator==(const Announcement&) const = default;
};

class RecordingSink final : public AnnouncementSink {
public:
    void announce(const std::string& text, bool high) override { said.push_back({text, high}); }
    std::vector<Announcement> said;
};

struct FakeAlert {
    Uuid id;
    bool warning = false;
    std::string title;
    std::string detail;
};

class FakeDeckServices final : public DeckServices {
public:
    explicit FakeDeckServices(DeckValues& values, std::vector<std::string>& calls) : values_(values), calls_(calls) {}
    void enterReplay() override { calls_.push_back("services.enterReplay"); }
    void enterDelayedLive() override { calls_.push_back("services.enterDelayedLive"); }
    void leaveReplay(bool restoringFeed) override {
        calls_.push_back(restoringFeed ? "services.leaveReplay(restoring)" : "services.leaveReplay");
    }
    void play() override { calls_.push_back("services.play"); }
    void pause() override { calls_.push_back("services.pause"); }
    void setSpeed(ReplaySpeed speed) override { calls_.push_back("services.setSpeed " + std::to_string(int(speed))); }
    void step(int64_t frames) override { calls_.push_back("services.step " + std::to_string(frames)); }
    void seek(int64_t toFrame) override { calls_.push_back("services.seek " + std::to_string(toFrame)); }
    void pauseReview() override { calls_.push_back("services.pauseReview"); }
    void clearMediaPreview() override {
        calls_.push_back("services.clearMediaPreview");
        values_.mediaPreviewCue.reset();
    }
    void reconnectStream() override {
        calls_.push_back("services.reconnectStream");
        if (reconnectPutsDelayOnProgram) values_.programSource = ProgramSource::editedDelay;
        if (reconnectCuesDelay) DeckCue::shared().delayCued.set(true);
    }
    void setProgramSource(ProgramSource source, const TransitionStyle& transition) override {
        calls_.push_back("services.setProgramSource " + std::to_string(int(source)) +
                         (transition.kind == TransitionStyle::Kind::cut ? " cut" : " timed"));
        values_.programSource = source;
    }

    /// Going live again while the delay builds puts the delayed program on Program.
    bool reconnectPutsDelayOnProgram = true;
    /// The engine cues the delay as it reconnects.
    bool reconnectCuesDelay = false;

private:
    DeckValues& values_;
    std::vector<std::string>& calls_;
};

class FakeDeck final : public DeckModel {
public:
    FakeDeck() : engines(v, calls), actionsRecorder(*this) {}

    DeckValues values() const override {
        DeckValues copy = v;
        copy.markers = markers;
        return copy;
    }
    DeckServices* services() override { return servicesPresent ? &engines : nullptr; }
    OperatorActions& actions() override { return actionsRecorder; }
    bool altKeyHeld() const override { return alt; }

    void setPendingProgramSource(std::optional<ProgramSource> source) override {
        calls.push_back(source ? "setPendingProgramSource" : "clearPendingProgramSource");
        v.pendingProgramSource = source;
    }
    void showSidebarSection(DeckFocus focus) override {
        calls.push_back(focus == DeckFocus::replay ? "showSidebar replay" : "showSidebar dashboard");
        v.sidebarIsReplay = focus == DeckFocus::replay;
        v.sidebarIsDashboard = focus == DeckFocus::program;
    }
    void setSelectedMarkerID(const Uuid& id) override { selectedMarkerID = id; }
    bool hasAlertTitled(std::string_view title) const override {
        for (const FakeAlert& alert : alerts)
            if (alert.title == title) return true;
        return false;
    }
    void appendAlert(const Uuid& id, bool warning, std::string title, std::string detail) override {
        // The poster marks its alert spoken before it adds it.
        spokenWhenAppended.push_back(DeckSpeech::shared().wasSpoken(id));
        alerts.push_back({id, warning, std::move(title), std::move(detail)});
    }
    void postDeckDidTake() override { ++deckDidTakeCount; }

    /// The calls whose text begins with `prefix`.
    std::vector<std::string> callsStarting(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& call : calls)
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        return found;
    }

    DeckValues v;
    std::vector<ReplayMarker> markers;
    bool servicesPresent = true;
    bool alt = false;
    std::vector<std::string> calls;
    std::vector<FakeAlert> alerts;
    std::vector<bool> spokenWhenAppended;
    std::optional<Uuid> selectedMarkerID;
    int deckDidTakeCount = 0;
    FakeDeckServices engines;

    /// The model's actions, recorded into `calls`; review and the Program switch change the
    /// record as the model would.
    class Actions final : public RecordingActions {
    public:
        explicit Actions(FakeDeck& deck) : RecordingActions(deck.calls), deck_(deck) {}
        void enterReview() override {
            RecordingActions::enterReview();
            deck_.v.isReviewing = true;
        }
        void exitReview() override {
            RecordingActions::exitReview();
            deck_.v.isReviewing = false;
        }
        /// As the model's switch: a change to live or replay while the delay runs is only armed.
        void setProgramSource(ProgramSource source, const std::optional<TransitionStyle>& transition) override {
            RecordingActions::setProgramSource(source, transition);
            DeckValues& v = deck_.v;
            const bool runs = v.programDelayEnabled && v.delayState != ProgramDelayState::off();
            if (runs && (source == ProgramSource::live || source == ProgramSource::replay) && source != v.programSource) {
                v.pendingProgramSource = source;
                return;
            }
            if (deck_.servicesPresent) v.programSource = source;
        }

    private:
        FakeDeck& deck_;
    };
    Actions actionsRecorder;
    std::string archiveName = "Tuesday Final";
    std::string cueName = "Opener";
};

/// Resets the shared queue and cue, and has the queue speak into `sink` on `clock`.
class DeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeckSpeech::shared().reset();
        DeckSpeech::shared().setScheduler(&clock);
        DeckSpeech::shared().setSink(&sink);
        DeckCue::shared().reset();
    }
    void TearDown() override {
        DeckSpeech::shared().reset();
        DeckSpeech::shared().setScheduler(nullptr);
        DeckSpeech::shared().setSink(nullptr);
        DeckCue::shared().reset();
    }

public:
    /// Lets the batch window pass and returns what was spoken.
    std::vector<Announcement> spoken() {
        clock.advance(1);
        return sink.said;
    }
    void openArchive(FakeDeck& deck) {
        deck.v.archiveOpen = true;
        deck.v.archiveName = deck.archiveName;
    }
    void cueMedia(FakeDeck& deck, std::optional<Uuid> playlist = std::nullopt, int item = 0) {
        deck.v.mediaPreviewCue = DeckMediaCue{asset, playlist, item, deck.cueName};
    }
    void vazaroFocus(FakeDeck& deck) {
        deck.v.sidebarIsReplay = true;
        deck.v.sidebarIsDashboard = false;
    }

    ManualScheduler clock;
    RecordingSink sink;
    const Uuid asset = Uuid::random();
};

}  // namespace velmorant::test
