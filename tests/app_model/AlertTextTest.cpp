// The operator's wording of alerts: shown titles and details, the live row details, remedies,
// leaving Operator Mode for a tab, and the removal of delay warnings a build has made false.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppTestSupport.h"
#include "app/AlertText.h"
#include "app/DelayBuildWarningFilter.h"
#include "format/AlertTitles.h"

namespace velmorant {
namespace {

using Severity = OperatorAlert::Severity;

// Most tests care only about the words, so detail and severity have defaults. The filter tests
// also rely on each alert having its own id.
OperatorAlert alert(std::string title, std::string detail = "", Severity severity = Severity::warning) {
    return OperatorAlert::make(severity, std::move(title), std::move(detail));
}

// Two rules in order: a known title gets its fixed wording, and another title is turned into a
// sentence only when it has no lower-case letter.
TEST(AlertTextTest, ShownTitleReplacesKnownTitlesAndTurnsCapitalsIntoASentence) {
    // Sentence case keeps just the first character as it is, so an abbreviation is not spared:
    // "SDI 2 LOST" becomes "Sdi 2 lost". When the first character is a digit, no capital is left:
    // "2 INPUTS LOST" becomes "2 inputs lost". Text without letters and the empty title pass
    // through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"PROGRAM DELAY LOW", "Program delay too short"},
        {"EMERGENCY CUT", "Emergency cut"},
        {"Set IN and OUT first", "Set In and Set Out first"},
        {"Already aired", "That part has already aired"},
        {"Vazaro drive unavailable", "Recording Drive unavailable"},
        {"SDI 2 LOST", "Sdi 2 lost"},
        {"2 INPUTS LOST", "2 inputs lost"},
        {"!!!", "!!!"},
        {"", ""},
        {"Stream stopped: network problem", "Stream stopped: network problem"},
        {"\u00C9CHEC", "\u00C9chec"},
        // The first character is a whole grapheme: a letter with a combining mark stays one.
        {"E\u0301CHEC", "E\u0301chec"},
        // A title with any lower-case letter is kept as written, even "ß" (whose capital is "SS").
        {"STRA\u00DFE", "STRA\u00DFE"},
    };
    for (const auto& [raw, shown] : cases) {
        EXPECT_EQ(AlertText::displayTitle(alert(raw)), shown) << raw;
    }
}

// displayDetail looks at the title and the detail together. A detail that no rule matches comes
// back exactly as it was, spaces included, as the last row shows.
TEST(AlertTextTest, ShownDetailFollowsTheFirstRuleThatApplies) {
    struct Case {
        const char* title;
        const char* detail;
        const char* shown;
    };
    // The Media section sentence is replaced under any title, ahead of the title's own rules. For
    // "Program delay is off" the first word decides, whatever its case and after leading spaces: "
    // kill it" matches, but "KILL: no" does not because the colon belongs to the word, and a
    // detail that merely mentions Hold or Kill later is kept. For the drive title the trimmed
    // detail follows the fixed advice, and a blank one adds nothing.
    const Case cases[] = {
        {"PROGRAM DELAY LOW", "Add media in the Media section.", "Add media in the Media inspector (Ctrl+Alt+2)."},
        {"Anything", "Add media in the Media section.", "Add media in the Media inspector (Ctrl+Alt+2)."},
        {"PROGRAM DELAY LOW", "Holding the last clean frame until the safety buffer recovers.",
         "Holding the last clean frame until the delay is back above the minimum."},
        {"PROGRAM DELAY LOW", "Delay after this cut is 4 s.", "Delay after this cut is 4 s."},
        {"EMERGENCY CUT", "anything",
         "The program is held. Remove the problem with Set In, Set Out and Remove, then click Resume (H)."},
        {"Program delay is off", "KILL works on the delayed program.", "Kill works on the delayed program."},
        {"Program delay is off", "  kill it", "Kill works on the delayed program."},
        {"Program delay is off", "Emergency needs it", "Emergency Cut holds the delayed program. Turn the delay on first."},
        {"Program delay is off", "Hold", "Hold works on the delayed program."},
        {"Program delay is off", "KILL: no", "KILL: no"},
        {"Program delay is off", "", ""},
        {"Program delay is off", "Turn on Program Delay (the switch in the delay band) to use Hold, Kill and Emergency.",
         "Turn on Program Delay (the switch in the delay band) to use Hold, Kill and Emergency."},
        {"Set IN and OUT first", "", "Press I at the start and O at the end of the part to remove."},
        {"Already aired", "x", "Blade only works in the part that has not aired yet."},
        {"That is the live session", "Use REPLAY to review it.", "Use Vazaro (R) to review it."},
        {"Vazaro drive unavailable", "", "Reconnect the drive or choose another in Recordings (Ctrl+Alt+3)."},
        {"Vazaro drive unavailable", " \t ", "Reconnect the drive or choose another in Recordings (Ctrl+Alt+3)."},
        {"Vazaro drive unavailable", " Drive X is gone. ",
         "Reconnect the drive or choose another in Recordings (Ctrl+Alt+3). Drive X is gone."},
        {"Program recording stopped", "Disk full The stream and the ISO recording continue. (code 3)",
         "Disk full. The stream and the full recording continue."},
        {"Program recording stopped", " The stream and the ISO recording continue.",
         "The stream and the full recording continue."},
        {"Program recording stopped", "Disk full! The stream and the ISO recording continue.",
         "Disk full! The stream and the full recording continue."},
        {"Program recording stopped", "Writer failed; the ISO recording continues",
         "Writer failed; the full recording continues"},
        {"Program recording stopped", "the ISO recording and the ISO recording", "the full recording and the full recording"},
        {"Stream stopped: network problem", "  spaced  ", "  spaced  "},
    };
    // The "Program recording stopped" rows show how the cause is joined to the sentence about what
    // continues: "Disk full" gains a full stop, "Disk full!" keeps its own mark, and an empty
    // cause leaves the sentence alone. The trailing "(code 3)" is dropped. Without that exact
    // sentence, each "the ISO recording" is simply reworded, twice in the row that has it twice.
    for (const Case& c : cases) {
        EXPECT_EQ(AlertText::displayDetail(alert(c.title, c.detail)), c.shown) << c.title << " / " << c.detail;
    }
}

// detail is displayDetail plus what is true at this moment. Where no live fact applies, both must
// give the same text.
TEST(AlertTextTest, RowDetailAddsTheLiveFactsOnlyWhereTheyApply) {
    AlertText::LiveFacts emergency;
    emergency.emergencyActive = true;
    emergency.emergencyViewerNote = "Only the delayed program is held; viewers still see Input.";
    const auto cut = alert("EMERGENCY CUT", "raw");
    // The note replaces the fixed sentence only while the emergency is active and a note is
    // present. The two copies below each take away one of these conditions.
    EXPECT_EQ(AlertText::detail(cut, emergency), *emergency.emergencyViewerNote);
    // The spoken detail stays the fixed sentence.
    EXPECT_NE(AlertText::displayDetail(cut), *emergency.emergencyViewerNote);
    AlertText::LiveFacts noNote = emergency;
    noNote.emergencyViewerNote.reset();
    EXPECT_EQ(AlertText::detail(cut, noNote), AlertText::displayDetail(cut));
    AlertText::LiveFacts inactive = emergency;
    inactive.emergencyActive = false;
    EXPECT_EQ(AlertText::detail(cut, inactive), AlertText::displayDetail(cut));

    // A build that will start at 8 s against a minimum of 15 s: the row then explains the
    // shortfall with both numbers instead of repeating the alert's own text.
    AlertText::LiveFacts building;
    building.delayAfterBuildSeconds = 8;
    building.minimumSafetySeconds = 15;
    const auto low = alert("PROGRAM DELAY LOW", "Delay after this cut: 8 s.");
    EXPECT_EQ(AlertText::detail(low, building),
              "After your cuts the delay starts at 8 s, under the 15 s minimum. Program will hold at the safety line.");
    // Default facts carry no build delay, so the alert's text stands.
    EXPECT_EQ(AlertText::detail(low, AlertText::LiveFacts{}), "Delay after this cut: 8 s.");
    // The title alone is not enough. The detail must also be the one about the delay after a cut,
    // or the live numbers would overwrite an unrelated message.
    EXPECT_EQ(AlertText::detail(alert("PROGRAM DELAY LOW", "Other"), building), "Other");
}

// The lookup takes the title as raised, not the one shown to the operator, so rewording a shown
// title cannot lose its button.
TEST(AlertTextTest, RemedyFollowsTheRawTitle) {
    using AlertText::Remedy;
    struct Case {
        const char* title;
        std::optional<Remedy> remedy;
        const char* button;
    };
    // Particular causes come before the general "Stream stopped:" rule, which offers Go Live. The
    // match is case-sensitive: "encoder problem" opens Diagnostics, while "Encoder problem" falls
    // through to Go Live. An unknown or empty title has no remedy.
    const Case cases[] = {
        {"Set up the stream first", Remedy::openStream, "Stream Settings\u2026"},
        {"Start recording before going live", Remedy::startRecording, "Start Recording"},
        {"Vazaro drive unavailable", Remedy::openRecordings, "Recordings\u2026"},
        {"Recording paused: the drive is full", Remedy::openRecordings, "Recordings\u2026"},
        {"Destination refused the stream", Remedy::openStream, "Stream Settings\u2026"},
        {"Input 1 is not connected", Remedy::lookAgain, "Look Again"},
        {"Switcher input problem", Remedy::lookAgain, "Look Again"},
        {"Stream stopped: destination refused the stream", Remedy::openStream, "Stream Settings\u2026"},
        {"Stream stopped: encoder problem", Remedy::openDiagnostics, "Diagnostics\u2026"},
        {"Stream stopped: Encoder problem", Remedy::goLive, "Go Live\u2026"},
        {"Stream stopped: network problem", Remedy::goLive, "Go Live\u2026"},
        {"YouTube stream error", Remedy::openStream, "Stream Settings\u2026"},
        {"The backup stream is not set up", Remedy::openStream, "Stream Settings\u2026"},
        {"PROGRAM DELAY LOW", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto choice = AlertText::remedy(c.title);
        // Both sides must agree on whether there is a remedy before either is dereferenced below.
        // A mismatch ends the test, so later rows are then not reached.
        ASSERT_EQ(choice.has_value(), c.remedy.has_value()) << c.title;
        if (!choice) continue;
        EXPECT_EQ(choice->remedy, *c.remedy) << c.title;
        EXPECT_EQ(choice->title, c.button) << c.title;
    }
}

TEST(AlertTextTest, EveryTitleTheWordingKnowsIsASharedConstant) {
    // The titles whose wording or remedy differs from the default are the ones raised through
    // the shared constants; a title typed differently at the raising end would lose its wording.
    const std::vector<std::string> known = {
        "PROGRAM DELAY LOW", "EMERGENCY CUT", "Set IN and OUT first", "Already aired", "Vazaro drive unavailable",
        "Program delay is off", "That is the live session", "Program recording stopped", "Set up the stream first",
        "Start recording before going live", "Not recording", "Recording paused: the recording drive is not available",
        "Recording paused: the drive is full", "Destination refused the stream", "Input disconnected",
        "Device not connected", "Input 1 is not connected", "Switcher input problem"};
    for (const auto& title : known) {
        // The detail is chosen to set off the rules that depend on it: it begins with KILL for
        // "Program delay is off" and contains "the ISO recording" for "Program recording stopped".
        // With an empty detail those two titles would look as if they had no wording.
        const auto probe = alert(title, "KILL the ISO recording");
        // One difference is enough: a new title, a new detail or a remedy.
        const bool worded = AlertText::displayTitle(probe) != title || AlertText::displayDetail(probe) != probe.detail ||
                            AlertText::remedy(title).has_value();
        EXPECT_TRUE(worded) << title;
        EXPECT_NE(std::find(AlertTitles::all.begin(), AlertTitles::all.end(), std::string_view(title)),
                  AlertTitles::all.end())
            << title;
    }
    // Each known title was found in the shared list, so equal sizes mean, as long as neither list
    // repeats a title, that the shared list holds nothing else. A constant added there must be
    // added here too.
    EXPECT_EQ(known.size(), AlertTitles::all.size());
}

TEST(AlertTextTest, OpeningATabLeavesOperatorModeAndAnnouncesOnlyARealChange) {
    auto state = test::makeState();
    int sidebarChanges = 0;
    // The connection is kept in a variable so that the listener stays attached for the whole test.
    const Connection watch = state->sidebar.connect([&](SidebarItem) { ++sidebarChanges; });

    state->settings().operatorMode.set(true);
    AlertText::openInspectorLeavingOperatorMode(state->settings(), *state, SidebarItem::stream);
    EXPECT_FALSE(state->settings().operatorMode());
    EXPECT_EQ(state->sidebar(), SidebarItem::stream);
    EXPECT_EQ(sidebarChanges, 1);

    // The tab is already open and Operator Mode already off, so this call must not announce the
    // sidebar a second time.
    AlertText::openInspectorLeavingOperatorMode(state->settings(), *state, SidebarItem::stream);
    EXPECT_EQ(sidebarChanges, 1);

    // A remedy acts on the model it was made for, when it runs.
    const auto action = AlertText::action(alert("Stream stopped: encoder problem"), *state);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title, "Diagnostics\u2026");
    // Operator Mode is switched on after the action was made. The action must therefore switch it
    // off when it runs, not when it is built.
    state->settings().operatorMode.set(true);
    action->run();
    EXPECT_EQ(state->sidebar(), SidebarItem::diagnostics);
    EXPECT_FALSE(state->settings().operatorMode());
    // A title without a remedy gives no action, so there is nothing to run.
    EXPECT_FALSE(AlertText::action(alert("PROGRAM DELAY LOW"), *state));
}

// falseWarnings is the bare rule: it takes the alerts, the ids to leave alone, the delay after the
// build and the minimum, and returns the ids to remove without changing a list.
TEST(DelayBuildWarningFilterTest, RuleRemovesOnlyNewBuildWarningsWhileTheBuildClearsTheMinimum) {
    const auto fresh = alert("PROGRAM DELAY LOW", "Delay after this cut: 4 s.");
    const auto old = alert("PROGRAM DELAY LOW", "Delay after this cut: 3 s.");
    const auto other = alert("PROGRAM DELAY LOW", "Holding the last clean frame.");
    const auto otherTitle = alert("Program delay too short", "Delay after this cut: 4 s.");
    // Each of the other three fails one condition: old is already seen, other has a different
    // detail, and otherTitle carries the shown wording instead of the raw title. Only fresh passes
    // them all.
    const std::vector<OperatorAlert> list{old, fresh, other, otherTitle};
    const std::unordered_set<Uuid> seen{old.id};
    EXPECT_EQ(DelayBuildWarningFilter::falseWarnings(list, seen, 30.0, 15.0), std::vector<Uuid>{fresh.id});
    // The delay must be above the minimum, not equal to it: 30 against 15 removes the warning, 15
    // against 15 keeps it.
    EXPECT_TRUE(DelayBuildWarningFilter::falseWarnings(list, seen, 15.0, 15.0).empty());
    // No value means that no build is under way, so no warning can be called false.
    EXPECT_TRUE(DelayBuildWarningFilter::falseWarnings(list, seen, std::nullopt, 15.0).empty());
}

// Runs the filter against a whole model, where it acts on alerts as they are posted. The filter is
// a local of each test, so it is destroyed before the model it was made from.
class DelayBuildWarningFilterModelTest : public ::testing::Test {
protected:
    /// The delay switched on and building towards `target` seconds at 25 frames a second.
    void build(double target, double minimum) {
        state->settings().programDelayEnabled.set(true);
        state->settings().programDelaySeconds.set(target);
        state->settings().minimumSafetySeconds.set(minimum);
        // The rate is written as the length of a frame, 1/25 of a second.
        state->engine.mutate([](EngineStatus& status) { status.frameRate = FrameRate{1, 25}; });
        // Waiting for frames is the hold state that counts as building. Together with the settings
        // above it lets liveFacts give a delay after the build.
        state->programDelay.mutate(
            [](ProgramDelayStatus& status) { status.state = ProgramDelayState::hold(HoldReason::waitingForFrames); });
    }
    void postBuildWarning() {
        // The detail matters as much as the title, since a low-delay warning with other words is
        // not the filter's to remove.
        state->alertsModel.post(Severity::warning, AlertTitles::programDelayLow, "Delay after this cut: 4 s.");
    }
    size_t count() const { return state->alertsModel.alerts().size(); }

    std::unique_ptr<AppState> state = test::makeState();
};

TEST_F(DelayBuildWarningFilterModelTest, ANewWarningGoesAtOnceWhileBuildingAboveTheMinimum) {
    postBuildWarning();  // listed before the filter starts: never removed
    DelayBuildWarningFilter filter(*state);
    build(30, 15);
    // Checks the setup first: without a build delay the filter would have nothing to compare, and
    // the counts below would prove nothing.
    ASSERT_TRUE(AlertText::liveFacts(*state).delayAfterBuildSeconds);
    EXPECT_EQ(count(), 1u);
    // The new warning is already gone when post returns, so the count stays at 1. Its detail says
    // 2 s and the listed one says 4 s, so the model's merging of equal alerts cannot be the cause.
    state->alertsModel.post(Severity::warning, AlertTitles::programDelayLow, "Delay after this cut: 2 s.");
    EXPECT_EQ(count(), 1u);
    // Another title is left alone even while the build is above the minimum.
    state->alertsModel.post(Severity::info, "Something else", "");
    EXPECT_EQ(count(), 2u);
}

TEST_F(DelayBuildWarningFilterModelTest, AWarningStaysWhenTheBuildDoesNotClearTheMinimum) {
    DelayBuildWarningFilter filter(*state);
    // Target and minimum are equal, the boundary at which the warning is still true.
    build(15, 15);
    postBuildWarning();
    EXPECT_EQ(count(), 1u);
}

}  // namespace
}  // namespace velmorant
