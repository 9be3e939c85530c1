// The emergency cut over the delay channel's engine on air: a recording held in memory whose
// pictures a stand-in decoder makes, the real Program bus and clock, a Program player that
// records what it is asked, and a show whose answers the test sets.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/HostTime.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/EmergencyCut.h"
#include "delaychannel/EmergencyCutHost.h"
#include "delaychannel/support/DelayChannelFixtures.h"
#include "delaychannel/support/OnAirChannelFixture.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

/// A tick driver that never ticks.
class NoTicks final : public MediaPlayer::TickDriver {
public:
    // Drops the queue and the callback, so nothing handed to this driver ever runs. The caller
    // still gets a non-null Handle to own.
    std::unique_ptr<Handle> start(SerialQueue&, std::function<void()>) override { return std::make_unique<Handle>(); }
};

/// A Program player that records what it is asked and plays nothing.
class RecordingPlayer final : public MediaPlayer {
public:
    explicit RecordingPlayer(std::shared_ptr<ProgramBus> bus)
        : MediaPlayer(std::move(bus), "Media", false, {}, Options{&HostClock::system(), std::make_shared<NoTicks>()}) {}

    // Does not call the base class. A test that finds the bus on media therefore knows that this
    // call did not put it there.
    void play(const MediaPlaylist& playlist, int startAt) override {
        calls.push_back("play " + playlist.name + " from " + std::to_string(startAt));
        played = playlist;
    }
    // Runs the continuation before returning, so whatever the caller chained to the stop is done
    // by the next line. An empty function is skipped, since calling one would throw.
    void stop(std::function<void()> then) override {
        calls.push_back("stop");
        if (then) then();
    }

    std::vector<std::string> calls;
    // A copy of the last playlist asked for, empty until the first play. Clearing calls does not
    // reset it.
    std::optional<MediaPlaylist> played;
};

/// A show whose every answer the test sets, and that records what it is told.
class SetHost final : public EmergencyCutHost {
public:
    EmergencyFallback fallback() const override { return configured; }
    // Goes by the exact id. An empty set makes every asset unavailable, and an unrelated id in it
    // does not help the configured one.
    bool assetAvailable(const Uuid& asset) const override { return available.count(asset) > 0; }
    bool delayEnabled() const override { return delayOn; }
    bool emergencyActive() const override { return emergency; }
    void setEmergencyActive(bool active) override { emergency = active; }
    void programShows(ProgramSource source) override { shown.push_back(source); }
    // Joins severity, title and detail into one string, which has to match cutAlert character for
    // character. A change to this format needs the same change in the expected constants.
    void critical(const std::string& title, const std::string& detail) override {
        alerts.push_back("critical " + title + ": " + detail);
    }
    void warn(const std::string& title, const std::string& detail) override {
        alerts.push_back("warning " + title + ": " + detail);
    }
    void withdraw(const std::string& title) override { withdrawn.push_back(title); }
    void cancelPendingTake() override { ++takesCancelled; }
    // Dereferences without a check, so player must be set before the cut asks for it. Assigning a
    // fresh SetHost empties the pointer, and putOnAir() fills it again.
    MediaPlayer& programPlayer() override { return *player; }
    void playsAdHoc(const MediaPlaylist& playlist) override { adHoc = playlist; }

    EmergencyFallback configured;
    std::set<Uuid> available;
    bool delayOn = true;
    bool emergency = false;
    std::shared_ptr<RecordingPlayer> player;
    std::vector<ProgramSource> shown;
    std::vector<std::string> alerts;
    std::vector<std::string> withdrawn;
    // A count rather than a flag, so that the tests can tell a cut (1) from a cut followed by a
    // clear (2).
    int takesCancelled = 0;
    std::optional<MediaPlaylist> adHoc;
};

class DelayChannelEmergencyTest : public test::OnAirChannelTest {
protected:
    /// The channel on air at `rate` 4 s behind live, the Program clock at that rate and the cut.
    void putOnAir(FrameRate rate) {
        // Comes first because makeCut() takes the raw pointer of the channel, which must already
        // be the channel of this round.
        OnAirChannelTest::putOnAir(rate, 4);
        programClock = ProgramClock::create(rate, std::make_shared<VideoFrameStore>());
        host.player = std::make_shared<RecordingPlayer>(bus);
        makeCut();
    }
    void makeCut() {
        // The channel goes in as a raw pointer while the bus, clock and host are shared. The cut
        // must therefore be remade whenever the channel is replaced, and must be gone before the
        // channel is.
        cut = std::make_unique<EmergencyCut>(EmergencyCut::Environment{channel.get(), bus, programClock, sharedHost});
    }

    // Drops the cut before the channel it points into, then shuts down the clock and the player.
    // Tests that loop call this at the end of a round and the framework calls it once more, so it
    // has to bear repetition: reset() on an empty pointer does nothing, and the last clock and
    // player get a second shutdown().
    void TearDown() override {
        cut.reset();
        channel.reset();
        if (programClock) programClock->shutdown();
        if (host.player) host.player->shutdown();
    }

    std::shared_ptr<ProgramClock> programClock;
    std::shared_ptr<SetHost> sharedHost = std::make_shared<SetHost>();
    // Bound to the object behind sharedHost, so it must be declared after it. Assigning to host
    // changes that object in place, and the cut and the test go on looking at the same show.
    SetHost& host = *sharedHost;
    std::unique_ptr<EmergencyCut> cut;
};

// Starts with the prefix that SetHost::critical() adds; the title the cut passes is just EMERGENCY
// CUT, as cutAlertTitles has it.
const std::string cutAlert = "critical EMERGENCY CUT: Program is held. Remove the problem section, then RESUME.";
const std::string unavailableAlert = "warning Emergency media unavailable: Holding the last frame.";
// The end of a hold takes down what the cut said of it.
const std::vector<std::string> cutAlertTitles{"EMERGENCY CUT", "Emergency media unavailable"};

// Takes every fallback at every rate through a full round: on air, cut, a second of holding,
// clear, and a second of playing on. The frame number noted before the cut is the yardstick for
// both the hold and the resume.
TEST_F(DelayChannelEmergencyTest, EachFallbackFreezesTheDelayAndShowsWhatItSaysUntilCleared) {
    // The last value is no fallback of its own: it configures the same media fallback as the one
    // before it, but with an asset the show reports as unavailable.
    enum class Fallback { freeze, black, media, missingMedia };
    struct Case {
        const char* name;
        Fallback fallback;
        // Empty means that no slate may be up. It is compared directly with the clock's optional
        // slate, so black is the one case that expects a value.
        std::optional<ProgramSlate> slate;
        ProgramSource bus;
        // Compared as a whole vector, so the order counts too: the cut is announced before the
        // warning about its media.
        std::vector<std::string> alerts;
        std::string logLine;
    };
    // The log line names the configured fallback, not what Program ended up showing. That is why
    // the missing media case expects the same Holding media line as the case that plays.
    const Case cases[] = {
        {"freeze", Fallback::freeze, std::nullopt, ProgramSource::editedDelay, {cutAlert},
         "EMERGENCY CUT \u2014 fallback: Freeze last clean frame"},
        {"black", Fallback::black, ProgramSlate::black, ProgramSource::editedDelay, {cutAlert},
         "EMERGENCY CUT \u2014 fallback: Black"},
        {"media", Fallback::media, std::nullopt, ProgramSource::media, {cutAlert},
         "EMERGENCY CUT \u2014 fallback: Holding media"},
        // The asset cannot play: Program stays on the held frame and the operator hears so.
        {"missing media", Fallback::missingMedia, std::nullopt, ProgramSource::editedDelay,
         {cutAlert, unavailableAlert}, "EMERGENCY CUT \u2014 fallback: Holding media"},
    };
    for (const FrameRate rate : test::onAirRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate.fps()));
            // Wipes the answers and records of the round before, player included, without
            // replacing the object itself.
            host = SetHost{};
            const Uuid asset = Uuid::random();
            switch (c.fallback) {
            case Fallback::freeze: host.configured = EmergencyFallback::freezeLastFrame(); break;
            case Fallback::black: host.configured = EmergencyFallback::black(); break;
            case Fallback::media:
                host.configured = EmergencyFallback::media(asset);
                host.available.insert(asset);
                break;
            case Fallback::missingMedia:
                host.configured = EmergencyFallback::media(asset);
                // Puts some other asset in the set, so the case fails if the cut merely asks
                // whether any asset is there.
                host.available.insert(Uuid::random());
                break;
            }
            putOnAir(rate);
            ASSERT_EQ(status().state, test::delayOnAir);
            runFor(1);
            const std::optional<int64_t> before = status().programFrame;
            // Both later comparisons rest on this value. Were it empty, the hold check could pass
            // with two empty optionals and the last check would dereference nothing.
            ASSERT_TRUE(before);

            test::LogCapture log;
            cut->cut();
            settle();
            EXPECT_EQ(host.takesCancelled, 1);
            EXPECT_TRUE(host.emergency);
            EXPECT_EQ(status().state, test::emergencyHold);
            EXPECT_EQ(programClock->slate(), c.slate);
            EXPECT_EQ(bus->current(), c.bus);
            EXPECT_EQ(host.alerts, c.alerts);
            EXPECT_TRUE(host.withdrawn.empty());
            EXPECT_TRUE(log.contains(c.logLine));
            // Compares two booleans, so the line must appear with missing media and must be absent
            // in the other three cases.
            EXPECT_EQ(log.contains("Emergency media unavailable: holding the last frame"),
                      c.fallback == Fallback::missingMedia);
            if (c.fallback == Fallback::media) {
                // The media plays on Program from its one item, and Program's media status names it.
                EXPECT_EQ(host.shown, std::vector<ProgramSource>{ProgramSource::media});
                EXPECT_EQ(host.player->calls, std::vector<std::string>{"play Emergency from 0"});
                // Has to be an assertion that ends the test, because the next line dereferences
                // the optional.
                ASSERT_TRUE(cut->mediaPlaylist());
                const MediaPlaylist& playlist = *cut->mediaPlaylist();
                EXPECT_EQ(playlist.name, "Emergency");
                EXPECT_EQ(playlist.kind, PlaylistKind::custom);
                EXPECT_TRUE(playlist.loopAll);
                EXPECT_TRUE(playlist.autoAdvance);
                EXPECT_EQ(playlist.endAction, PlaylistEndAction::holdLastFrame);
                ASSERT_EQ(playlist.items.size(), 1u);
                EXPECT_EQ(playlist.items[0].assetID, asset);
                ASSERT_TRUE(host.adHoc);
                // The playlist the cut keeps, the one the show was told of and the one the player
                // got must share one id; equal names would not prove that.
                EXPECT_EQ(host.adHoc->id, playlist.id);
                ASSERT_TRUE(host.player->played);
                EXPECT_EQ(host.player->played->id, playlist.id);
            } else {
                EXPECT_TRUE(host.shown.empty());
                EXPECT_TRUE(host.player->calls.empty());
                EXPECT_FALSE(cut->mediaPlaylist());
                EXPECT_FALSE(host.adHoc);
            }
            // Program stays on the frame it showed, however long the emergency lasts.
            runFor(1);
            EXPECT_EQ(status().programFrame, before);

            // Empties the records so that what follows comes from clear() alone. The count of
            // cancelled takes is left standing, which is why it reads 2 below.
            host.shown.clear();
            host.player->calls.clear();
            cut->clear();
            settle();
            EXPECT_EQ(host.takesCancelled, 2);
            // Both titles are withdrawn in every case, even where the media warning was never
            // raised. After a freeze, for example, one alert is answered by two withdrawals.
            EXPECT_EQ(host.withdrawn, cutAlertTitles);
            EXPECT_FALSE(host.emergency);
            EXPECT_FALSE(programClock->slate());
            EXPECT_EQ(bus->current(), ProgramSource::editedDelay);
            EXPECT_FALSE(cut->mediaPlaylist());
            if (c.fallback == Fallback::media) {
                EXPECT_EQ(host.shown, std::vector<ProgramSource>{ProgramSource::editedDelay});
                EXPECT_EQ(host.player->calls, std::vector<std::string>{"stop"});
            } else {
                EXPECT_TRUE(host.shown.empty());
                EXPECT_TRUE(host.player->calls.empty());
            }
            // The delay resumes from the held frame.
            EXPECT_EQ(status().state, test::delayOnAir);
            runFor(1);
            ASSERT_TRUE(status().programFrame);
            EXPECT_GT(*status().programFrame, *before);
            // Ends the round by hand, so the next rate or case starts without a cut or channel
            // left from this one.
            TearDown();
        }
    }
}

// Ends the emergency through endStale() instead of clear(). Program leaves the media for the
// delay, or for live when the delay is off, but the delay itself stays held.
TEST_F(DelayChannelEmergencyTest, AStaleMediaFallbackGivesProgramBackToTheDelayOrLiveWithoutResuming) {
    struct Case {
        const char* name;
        bool delayOn;
        /// The operator took Program elsewhere before the end.
        std::optional<ProgramSource> movedTo;
        ProgramSource expected;
        // Empty when the operator has moved Program: the cut then neither switches the bus nor
        // tells the show of a source.
        std::vector<ProgramSource> shown;
    };
    const Case cases[] = {
        {"delay on", true, std::nullopt, ProgramSource::editedDelay, {ProgramSource::editedDelay}},
        {"delay off", false, std::nullopt, ProgramSource::live, {ProgramSource::live}},
        {"Program moved on", true, ProgramSource::replay, ProgramSource::replay, {}},
    };
    for (const FrameRate rate : test::onAirRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate.fps()));
            host = SetHost{};
            const Uuid asset = Uuid::random();
            host.configured = EmergencyFallback::media(asset);
            host.available.insert(asset);
            putOnAir(rate);
            cut->cut();
            settle();
            ASSERT_EQ(bus->current(), ProgramSource::media);
            // Switches the bus directly, behind the cut's back, so endStale() has to go by what
            // the bus shows now and not by what the cut once put there.
            if (c.movedTo) bus->switchTo(*c.movedTo, TransitionStyle::cut());
            // Set after the cut, which ran with the delay on. The answer that counts is the one
            // given when the emergency ends.
            host.delayOn = c.delayOn;
            host.shown.clear();
            host.player->calls.clear();

            test::LogCapture log;
            cut->endStale();
            settle();
            EXPECT_FALSE(host.emergency);
            EXPECT_EQ(host.withdrawn, cutAlertTitles);
            EXPECT_FALSE(cut->mediaPlaylist());
            // The player is stopped in all three cases, also when Program has already moved to
            // replay.
            EXPECT_EQ(host.player->calls, std::vector<std::string>{"stop"});
            EXPECT_EQ(bus->current(), c.expected);
            EXPECT_EQ(host.shown, c.shown);
            EXPECT_TRUE(log.contains("The Emergency Cut ended with its recording: Program shows the bus again"));
            // Nothing is resumed: the caller builds a new channel or leaves the delay as it is.
            EXPECT_EQ(status().state, test::emergencyHold);
            // Still the 1 from the cut: unlike clear(), endStale() cancels no take.
            EXPECT_EQ(host.takesCancelled, 1);

            // Nothing left over: nothing happens and nothing is said.
            test::LogCapture quiet;
            cut->endStale();
            EXPECT_EQ(host.player->calls, std::vector<std::string>{"stop"});
            EXPECT_EQ(host.withdrawn, cutAlertTitles);
            EXPECT_FALSE(quiet.contains("The Emergency Cut ended with its recording: Program shows the bus again"));
            TearDown();
        }
    }
}

// Covers what can be left over without media: a black slate with the flag, then the flag alone
// after a freeze. The bus never left the delay, so the show hears of no source and the player of
// no stop.
TEST_F(DelayChannelEmergencyTest, AStaleBlackSlateOrFlagIsClearedAlone) {
    for (const bool slated : {true, false}) {
        SCOPED_TRACE(slated);
        host = SetHost{};
        host.configured = slated ? EmergencyFallback::black() : EmergencyFallback::freezeLastFrame();
        putOnAir(test::onAirRates[1]);
        cut->cut();
        settle();
        // Makes sure the round really starts from its leftover; otherwise the check that no slate
        // remains would prove nothing in the black round.
        ASSERT_EQ(programClock->slate().has_value(), slated);
        test::LogCapture log;
        cut->endStale();
        EXPECT_FALSE(host.emergency);
        EXPECT_FALSE(programClock->slate());
        EXPECT_EQ(bus->current(), ProgramSource::editedDelay);
        EXPECT_TRUE(host.shown.empty());
        EXPECT_TRUE(host.player->calls.empty());
        EXPECT_TRUE(log.contains("The Emergency Cut ended with its recording: Program shows the bus again"));
        TearDown();
    }
}

TEST_F(DelayChannelEmergencyTest, WithoutADelayEngineACutDoesNothing) {
    DelayChannelService::Dependencies dependencies;
    dependencies.main = &main;
    dependencies.recording = recording;
    dependencies.bus = bus;
    // Made by hand instead of through putOnAir(), and build() is never called on it, so the
    // channel has no engine for the cut to freeze.
    channel = std::make_unique<DelayChannelService>(std::move(dependencies));
    programClock = ProgramClock::create(test::onAirRates[0], std::make_shared<VideoFrameStore>());
    host.player = std::make_shared<RecordingPlayer>(bus);
    // Black would leave a trace if the cut went ahead, because a slate would show on the clock.
    host.configured = EmergencyFallback::black();
    makeCut();
    test::LogCapture log;
    cut->cut();
    EXPECT_FALSE(host.emergency);
    EXPECT_EQ(host.takesCancelled, 0);
    EXPECT_FALSE(programClock->slate());
    EXPECT_TRUE(host.alerts.empty());
    // Matches by prefix, so it catches the cut's log line whatever fallback it names.
    EXPECT_FALSE(test::loggedStartingWith(log, "EMERGENCY CUT"));
}

}  // namespace
}  // namespace velmorant
