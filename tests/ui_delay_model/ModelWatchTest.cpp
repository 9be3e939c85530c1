// The delay controls' and the band's watches made from their sources: every value each follows
// calls back when it is announced, the delay watch does not follow what only the band adds, and
// ending the connections ends the calls.
#include "ui/delay/model/BandModelWatch.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "DelayTestModel.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/model/DelayMetrics.h"

namespace velmorant {
namespace {

using test::DelayTestModel;

/// One announcement of a watched value; a property is announced again with its own value.
struct Poke {
    // Added to a failed expectation, since the loops would otherwise not tell which value was
    // missed.
    const char* name;
    std::function<void(AppState&)> announce;
};

template <class Property>
void again(Property& property) {
    // Writing the current value back leaves the model as it was, so a call can come from the
    // announcement alone and the pokes don't disturb each other.
    property.forceSet(property());
}

/// What the delay controls' watch follows.
std::vector<Poke> delayPokes() {
    // Settings are changed for real, by flipping a switch or adding one, instead of being
    // announced again. The tests run this list twice on one model, so a poke must work from
    // whatever value the last pass left: the delay goes from 30 to 31, then to 32.
    return {
        {"programDelay", [](AppState& s) { again(s.programDelay); }},
        {"program", [](AppState& s) { again(s.program); }},
        {"stream", [](AppState& s) { again(s.stream); }},
        {"extraStreams", [](AppState& s) { again(s.extraStreams); }},
        {"hardwareOutput", [](AppState& s) { again(s.hardwareOutput); }},
        {"ndiOutput", [](AppState& s) { again(s.ndiOutput); }},
        {"engine", [](AppState& s) { again(s.engine); }},
        {"sidebar", [](AppState& s) { again(s.sidebar); }},
        {"isEmergencyActive", [](AppState& s) { again(s.delayEditsModel.isEmergencyActive); }},
        {"returnToLiveProgress", [](AppState& s) { again(s.delayEditsModel.returnToLiveProgress); }},
        {"programDelayEnabled",
         [](AppState& s) { s.settings().programDelayEnabled.set(!s.settings().programDelayEnabled()); }},
        {"programDelaySeconds",
         [](AppState& s) { s.settings().programDelaySeconds.set(s.settings().programDelaySeconds() + 1); }},
        {"minimumSafetySeconds",
         [](AppState& s) { s.settings().minimumSafetySeconds.set(s.settings().minimumSafetySeconds() + 1); }},
        {"catchUpAtPauses", [](AppState& s) { s.settings().catchUpAtPauses.set(!s.settings().catchUpAtPauses()); }},
        {"delayChangesBySpeed",
         [](AppState& s) { s.settings().delayChangesBySpeed.set(!s.settings().delayChangesBySpeed()); }},
        {"delaySpeedPercent",
         [](AppState& s) { s.settings().delaySpeedPercent.set(s.settings().delaySpeedPercent() + 1); }},
        {"showOutputWindow", [](AppState& s) { s.settings().showOutputWindow.set(!s.settings().showOutputWindow()); }},
    };
}

/// What the band's watch follows besides.
std::vector<Poke> bandPokes() {
    // delayCued is reached through DeckCue::shared() and not through the model passed in.
    // Announcing it with its own value leaves that shared state unchanged for other tests.
    return {
        {"switcher", [](AppState& s) { again(s.switcher); }},
        {"deckFocus", [](AppState& s) { again(s.deckFocus); }},
        {"mediaPreviewCue", [](AppState& s) { again(s.mediaPreviewCue); }},
        {"media", [](AppState& s) { again(s.media); }},
        {"mediaPreview", [](AppState& s) { again(s.mediaPreview); }},
        {"replay", [](AppState& s) { again(s.replay); }},
        {"review", [](AppState& s) { again(s.review); }},
        {"pendingProgramSource", [](AppState& s) { again(s.streamsModel.pendingProgramSource); }},
        {"archive", [](AppState& s) { again(s.replayModel.archive); }},
        {"delayCued", [](AppState&) { again(DeckCue::shared().delayCued); }},
        {"operatorMode", [](AppState& s) { s.settings().operatorMode.set(!s.settings().operatorMode()); }},
        {"emergencyFallback", [](AppState& s) {
             // The fallback has more than two values, so it can't simply be flipped. Black goes to
             // the frozen frame and anything else goes to black, which makes every announcement a
             // real change.
             const bool black = s.settings().emergencyFallback() == EmergencyFallback::black();
             s.settings().emergencyFallback.set(black ? EmergencyFallback::freezeLastFrame() : EmergencyFallback::black());
         }},
    };
}

// Three passes use one watch: the delay values must call, the band's own values must not, and
// after the connections end the delay values must fall silent too. A value moved from one list to
// the other has to move in the matching watch as well.
TEST(DelayModelWatch, CallsBackForEveryValueTheDelayControlsReadAndNoneTheBandAdds) {
    DelayTestModel m;
    int calls = 0;
    const DelayModelWatch watch = delayModelWatch(DelayWatchSources::of(m.state));
    // The callback holds a reference to calls, so the counter is declared before the connections
    // and outlives them. The watch lasts as long as this vector keeps its connections.
    std::vector<Connection> connections = watch([&calls] { ++calls; });
    for (const Poke& poke : delayPokes()) {
        calls = 0;
        poke.announce(m.state);
        // At least one call is asked for, not exactly one, so an announcement may reach the
        // callback by several routes.
        EXPECT_GE(calls, 1) << poke.name;
    }
    // The watch is still connected here, so zero calls show that these values are not followed,
    // not that nothing is listening.
    for (const Poke& poke : bandPokes()) {
        calls = 0;
        poke.announce(m.state);
        EXPECT_EQ(calls, 0) << poke.name;
    }
    connections.clear();
    for (const Poke& poke : delayPokes()) {
        calls = 0;
        poke.announce(m.state);
        EXPECT_EQ(calls, 0) << poke.name << " after the watch ended";
    }
}

// The band's watch has to cover both lists, so leaving out any value the delay watch follows fails
// here as well.
TEST(BandModelWatch, CallsBackForTheDelayControlsValuesAndWhatTheDeckAdds) {
    DelayTestModel m;
    int calls = 0;
    const DelayModelWatch watch = bandModelWatch(BandWatchSources::of(m.state));
    std::vector<Connection> connections = watch([&calls] { ++calls; });
    std::vector<Poke> all = delayPokes();
    // The list returned by bandPokes() lives until the loop ends, so its entries can be moved out
    // instead of copied.
    for (Poke& poke : bandPokes()) all.push_back(std::move(poke));
    for (const Poke& poke : all) {
        calls = 0;
        poke.announce(m.state);
        EXPECT_GE(calls, 1) << poke.name;
    }
    connections.clear();
    for (const Poke& poke : all) {
        calls = 0;
        poke.announce(m.state);
        EXPECT_EQ(calls, 0) << poke.name << " after the watch ended";
    }
}

// The feed has two halves: watch tells when to look again, and metrics() reads the values at the
// moment it is called. Settings changed after the feed was made must therefore show in the next
// metrics().
TEST(DelayMetricsFeed, FollowsTheDelayModelAndEveryClockChangeAndReadsTheSettingsNow) {
    DelayTestModel m;
    int calls = 0;
    const DelayMetricsFeed feed = delayMetricsFeed(DelayFeedSources::of(m.state));
    std::vector<Connection> connections = feed.watch([&calls] { ++calls; });
    ClocksSnapshot clocks = m.state.clocks.snapshot();
    // A clock without a live frame counts as 0. Adding one makes the snapshot differ from the one
    // already applied.
    clocks.liveFrame = clocks.liveFrame.value_or(0) + 1;
    m.state.clocks.apply(clocks);
    EXPECT_GE(calls, 1) << "a clock change";
    calls = 0;
    m.settings().minimumSafetySeconds.set(10);
    m.settings().programDelaySeconds.set(45);
    // Two settings were changed, so a feed that follows just one of them would stop at a single
    // call if each change calls once.
    EXPECT_GE(calls, 2) << "the delay settings";
    EXPECT_EQ(feed.metrics().minimumSafetySeconds, 10);
    EXPECT_EQ(feed.metrics().programDelaySeconds, 45);
    connections.clear();
    calls = 0;
    // The frame moves on again so that the last apply is a real change; an equal snapshot might be
    // silent even with the watch still connected.
    clocks.liveFrame = clocks.liveFrame.value_or(0) + 1;
    m.state.clocks.apply(clocks);
    EXPECT_EQ(calls, 0) << "after the watch ended";
}

}  // namespace
}  // namespace velmorant
