// Switching from the model without a switcher device (Preview, cut, auto, the T-bar and their
// refusals), the Preview monitor and on-air questions, the recorded input, replay angles,
// what is heard and solo.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/SwitchingActions.h"
#include "replay/ReplayInputDevice.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// Builds one input as a test wants it shown. The device ID follows the number, so input 2 gets
// "pattern-2", and two inputs given the same number would share a device. Live, Preview and
// clocking are not part of an input; they belong to the SwitcherState around it.
SwitcherInputState input(const Uuid& id, int64_t number, std::string name) {
    SwitcherInputState in;
    in.id = id;
    in.number = number;
    in.name = std::move(name);
    in.deviceID = {CaptureManufacturer::mock, "pattern-" + std::to_string(number)};
    return in;
}

// The state starts without services, so an action can only change the model. A test that wants to
// see what is passed on installs `services` with forceSet and reads the recorded calls from it.
class SwitchingActionsTest : public ::testing::Test {
protected:
    /// `count` inputs "Cam A", "Cam B", … with input 1 first; Live and Preview as given.
    void showInputs(int count, std::optional<int> live, std::optional<int> preview) {
        // `live` and `preview` are input numbers counted from 1, hence the -1 when they index
        // `ids`. `count` may be at most 4, the size of `ids`. The state is built afresh and
        // replaces the old one, so an earlier Live, Preview or isClocked does not survive a second
        // call.
        SwitcherState s;
        for (int i = 0; i < count; ++i) s.inputs.push_back(input(ids[i], i + 1, std::string("Cam ") + char('A' + i)));
        if (live) s.liveID = ids[*live - 1];
        if (preview) s.previewID = ids[*preview - 1];
        state->switcher.set(s);
    }
    // Only the engine's reported capture state changes; no capture is started. That is enough for
    // the actions that ask whether a recording is running.
    void recording() {
        state->engine.mutate([](EngineStatus& e) { e.captureState = CaptureState::capturing(); });
    }
    // Title and detail are flattened into pairs so that a test can compare the whole list at once.
    // Such a comparison also fixes the number of alerts and their order, so an unexpected extra
    // one fails it.
    std::vector<std::pair<std::string, std::string>> alerts() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& alert : state->alertsModel.alerts()) out.emplace_back(alert.title, alert.detail);
        return out;
    }
    // Called between two actions so that the next comparison sees only what the later one raised.
    void clearAlerts() { state->alertsModel.alerts.set({}); }

    std::unique_ptr<AppState> state = test::makeState();
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    // Stands before `speaking`, whose initialiser uses it: members are constructed in declaration
    // order and destroyed in reverse, so the list is there for as long as `speaking` is.
    std::vector<std::string> spoken;
    test::SpokenLines speaking{spoken};
    // The first ID is the fixed primary one, which makes input 1 of showInputs the primary input.
    // The recording and replay tests rely on this when they address input 1 by
    // SwitcherInputSetting::primaryID. The other three are new for each test.
    const Uuid ids[4] = {SwitcherInputSetting::primaryID, Uuid::random(), Uuid::random(), Uuid::random()};
};

// Two inputs are enough whatever is on Preview. A lone input counts only while it waits on
// Preview, because a cut can then still bring it Live; once it is Live, or on neither monitor,
// there is nothing to change.
TEST(SwitchingRules, ThereIsSomethingToSwitchWithTwoInputsOrOneWaitingOnPreview) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    struct Case {
        const char* name;
        std::vector<SwitcherInputState> inputs;
        std::optional<Uuid> live, preview;
        bool canSwitch;
    };
    const Case cases[] = {
        {"no inputs", {}, std::nullopt, std::nullopt, false},
        {"one Live input", {input(a, 1, "A")}, a, std::nullopt, false},
        {"one input on Preview, none Live", {input(a, 1, "A")}, std::nullopt, a, true},
        {"one input neither Live nor on Preview", {input(a, 1, "A")}, std::nullopt, std::nullopt, false},
        {"two inputs", {input(a, 1, "A"), input(b, 2, "B")}, a, std::nullopt, true},
        // The Vazaro input is one to switch to, so the digits pick inputs and markers take Alt (as
        // the key help says).
        {"one Live input and Vazaro", {input(a, 1, "A"), input(ReplayInputDevice::inputID, 2, "Vazaro")}, a,
         std::nullopt, true},
    };
    for (const auto& c : cases) {
        SwitcherState s;
        s.inputs = c.inputs, s.liveID = c.live, s.previewID = c.preview;
        EXPECT_EQ(switcherCanSwitch(s), c.canSwitch) << c.name;
    }
}

// The list is emptied after the cut and after the auto, so the one alert compared here is the
// T-bar's.
TEST_F(SwitchingActionsTest, WithoutInputsCutAutoAndTheTBarAskForASecondInput) {
    state->switcher.set(SwitcherState{});
    state->switcherCut();
    clearAlerts();
    state->switcherAuto();
    clearAlerts();
    EXPECT_FALSE(state->switcherBeginTBar());
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Add a second input to switch", "Use the + tile under the monitors to add a camera."}}));
    EXPECT_FALSE(state->switcherPreviewOnMonitor());
    // Equality with a default SwitcherState shows that none of the refused actions left a trace,
    // not only that Live and Preview are empty.
    EXPECT_EQ(state->switcher(), SwitcherState{});
}

// A cut exchanges the two places even when one is empty: Live none and Preview 1 become Live 1 and
// Preview none. The same input then no longer counts as something to switch to.
TEST_F(SwitchingActionsTest, ASingleInputWaitingOnPreviewIsCutToLive) {
    showInputs(1, std::nullopt, 1);
    state->switcherCut();
    EXPECT_EQ(state->switcher().liveID, ids[0]);
    EXPECT_EQ(state->switcher().previewID, std::nullopt);
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(state->switcherCanSwitch()) << "one Live input: nothing left to switch";
}

// Traced as (Live, Preview), the steps go from (1, none) by cut to (none, 1), by auto back to (1,
// none), by a cut to input 3 to (3, 1), and stay there when that cut is repeated. Each step starts
// from the result of the one before, so their order matters.
TEST_F(SwitchingActionsTest, ModelOnlyCutsExchangeLiveAndPreviewAndAutoIsACut) {
    showInputs(3, 1, std::nullopt);
    state->switcherCut();
    EXPECT_EQ(state->switcher().liveID, std::nullopt) << "an empty Preview leaves Live empty";
    EXPECT_EQ(state->switcher().previewID, ids[0]);

    state->switcherAuto();
    EXPECT_EQ(state->switcher().liveID, ids[0]);
    EXPECT_EQ(state->switcher().previewID, std::nullopt);

    // The cast selects the overload that takes an input number; the one taking a Uuid names the
    // input by its ID. Input 3 was not on Preview, so a numbered cut does not need its target to
    // be prepared there.
    state->switcherCut(int64_t(3));
    EXPECT_EQ(state->switcher().liveID, ids[2]);
    EXPECT_EQ(state->switcher().previewID, ids[0]) << "the former Live goes to Preview";
    // Were this handled as another exchange, input 1 would leave Preview. The target is compared
    // with Live first, and a match ends the action.
    state->switcherCut(int64_t(3));
    EXPECT_EQ(state->switcher().previewID, ids[0]) << "cutting to the Live input does nothing";

    // The alerts have not been cleared in this test, so finding just this one also shows that the
    // cuts and the auto above raised none.
    EXPECT_FALSE(state->switcherBeginTBar());
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"The T-bar works while recording",
                             "Start recording to mix between inputs by hand. Cut and Auto work now."}}));
    state->switcherReleaseTBar();  // without services: nothing to tell
}

// The recording was begun without a switcher device, so Live cannot move until the next one. Cut,
// auto, T-bar and a numbered cut share one refusal, while Preview stays free because it does not
// touch what is recorded.
TEST_F(SwitchingActionsTest, WhileInputOneRecordsAloneOnlyPreviewChanges) {
    showInputs(2, 1, 2);
    recording();
    state->services.forceSet(services);  // a coordinator without a switcher device
    const std::pair<std::string, std::string> refusal{
        "Switching starts with the next recording",
        "This recording runs from input 1 only. Stop and start recording to switch inputs."};
    // The unary plus turns each captureless lambda into a plain function pointer. Without it every
    // lambda has its own type and the braced list has no common element type to loop over.
    for (auto action : {+[](AppState& s) { s.switcherCut(); }, +[](AppState& s) { s.switcherAuto(); },
                        +[](AppState& s) { s.switcherBeginTBar(); }, +[](AppState& s) { s.switcherCut(int64_t(2)); }}) {
        // Cleared before each action, so every round must raise the refusal itself and raise it
        // once.
        clearAlerts();
        action(*state);
        EXPECT_EQ(alerts(), (std::vector{refusal}));
    }
    EXPECT_EQ(state->switcher().liveID, ids[0]);
    // The coordinator is installed yet never asked to cut: the refusal is decided in the model
    // before anything is passed on.
    EXPECT_EQ(services->count("switcherCut"), 0u);

    // Inputs 1 and 2 already hold Live and Preview, so a third input is needed for a change of
    // Preview to be visible. The engine still reports capturing, since showInputs replaces only
    // the switcher state.
    showInputs(3, 1, 2);
    state->switcherPreview(int64_t(3));
    EXPECT_EQ(state->switcher().previewID, ids[2]) << "Preview is still chosen in the model";
    EXPECT_EQ(services->count("switcherPreview"), 0u);
}

// A number comes from the operator, who is told why nothing happened. An ID that cannot be used is
// dropped without an alert, and both forms leave the switcher unchanged when they refuse.
TEST_F(SwitchingActionsTest, PreviewByNumberExplainsItselfAndByIdIsSilent) {
    showInputs(2, 2, std::nullopt);
    state->switcherPreview(int64_t(5));
    // Whatever the Preview request for input 5 raised is removed, so the text compared next
    // belongs to the cut.
    clearAlerts();
    state->switcherCut(int64_t(5));
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"No input 5", "Add inputs with the + tile under the monitors."}}));
    clearAlerts();
    state->switcherPreview(int64_t(2));
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Input 2 is already Live", "Pick another input for Preview, or press C to cut back."}}));
    clearAlerts();

    // A copy of the whole state, so that the comparison after the three silent requests covers the
    // inputs and flags as well as Live and Preview.
    const SwitcherState before = state->switcher();
    state->switcherPreview(ids[1]);        // the Live input
    state->switcherPreview(Uuid::random());  // no such input
    state->switcherCut(Uuid::random());
    EXPECT_EQ(state->switcher(), before);
    EXPECT_TRUE(alerts().empty());

    // After all the refusals, an ordinary request still works: input 1 exists and is not Live, so
    // it goes to Preview.
    state->switcherPreview(int64_t(1));
    EXPECT_EQ(state->switcher().previewID, ids[0]);
}

// Putting the replay input on Preview is useful only with replay running, so the action engages it
// and moves the deck focus to replay before the input is chosen.
TEST_F(SwitchingActionsTest, PreviewingTheReplayInputEntersReplayFirst) {
    SwitcherState s;
    s.inputs = {input(ids[0], 1, "Cam A"), input(ReplayInputDevice::inputID, 2, "Vazaro")};
    s.liveID = ids[0];
    state->switcher.set(s);
    state->services.forceSet(services);
    // Starts the focus on program, so that finding it on replay afterwards is the action's own
    // work.
    state->setDeckFocus(DeckFocus::program);

    state->switcherPreview(ReplayInputDevice::inputID);
    EXPECT_EQ(state->deckFocus(), DeckFocus::replay);
    // The full list is compared: replay is entered once, and no switcherPreview call follows
    // because there is no switcher device. The choice of Preview lives in the model.
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"enterReplay()"}));
    EXPECT_EQ(state->switcher().previewID, ReplayInputDevice::inputID);

    // Replay already engaged: Preview alone.
    state->switcherPreview(ids[0]);  // Live: nothing
    // Preview still holds the replay input from the first half. It is emptied so that the request
    // below is a real change and not a repeat of the present choice.
    state->switcher.mutate([](SwitcherState& st) { st.previewID.reset(); });
    // Marks replay as engaged by its mode alone. With the recorded calls cleared too, a second
    // enterReplay() would show up in the empty list expected below.
    state->replay.mutate([](ReplayStatus& r) { r.mode = ProgramMode::replay; });
    services->clearCalls();
    state->switcherPreview(ReplayInputDevice::inputID);
    EXPECT_TRUE(services->calls().empty());
}

// The switcher must be clocked, have something to switch and have an input on Preview. Even then,
// cued media takes the monitor, and so does a deck that is away from its parked place while the
// delay is on.
TEST(SwitchingRules, ThePreviewMonitorShowsTheSwitchersPreviewOnlyWhenNothingElseClaimsIt) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    SwitcherState ready;
    ready.inputs = {input(a, 1, "A"), input(b, 2, "B")};
    ready.liveID = a, ready.previewID = b, ready.isClocked = true;
    // Each variant copies `ready` and spoils one condition, so a failing case points to the
    // condition it is named after. `single` loses input B but keeps its ID on Preview, which shows
    // that a Preview ID alone is not enough.
    SwitcherState unclocked = ready;
    unclocked.isClocked = false;
    SwitcherState noPreview = ready;
    noPreview.previewID.reset();
    SwitcherState single = ready;
    single.inputs.pop_back();
    struct Case {
        const char* name;
        SwitcherState state;
        PreviewMonitorValues values;
        bool shows;
    };
    // The three flags are, in order, media cued, deck parked and delay on. The middle cases show
    // that the last two work together: {false, false, true} hides the switcher's Preview, while
    // changing either of them brings it back.
    const Case cases[] = {
        {"ready", ready, {false, true, false}, true},
        {"media cued", ready, {true, true, false}, false},
        {"deck away with the delay on", ready, {false, false, true}, false},
        {"deck away with the delay off", ready, {false, false, false}, true},
        {"parked with the delay on", ready, {false, true, true}, true},
        {"not clocked", unclocked, {false, true, false}, false},
        {"nothing to switch", single, {false, true, false}, false},
        {"no Preview", noPreview, {false, true, false}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(switcherPreviewOnMonitor(c.state, c.values), c.shows) << c.name;

    // Runs through the whole list of sources, so one added to allProgramSources is expected to
    // keep the Live input off air until it is named here. With the first argument false, no source
    // puts it on air.
    for (ProgramSource source : allProgramSources) {
        const bool airsLive = source == ProgramSource::live || source == ProgramSource::editedDelay;
        EXPECT_EQ(switcherLiveIsOnAir(true, source), airsLive) << toString(source);
        EXPECT_FALSE(switcherLiveIsOnAir(false, source)) << toString(source);
    }
}

// ---- The recorded input and replay angles.

TEST_F(SwitchingActionsTest, TheRecordingFollowsAnInputOrTheShowAndSaysSo) {
    showInputs(2, 1, 2);
    state->services.forceSet(services);
    test::LogCapture log;
    // No input chosen means that the recording follows the switched show. That is also the
    // starting choice, so setting it again must neither call the services nor log.
    state->setRecordedInput(std::nullopt);
    EXPECT_TRUE(services->calls().empty()) << "the same choice does nothing";
    EXPECT_TRUE(log.messages().empty());

    // One change has three effects: the ID is stored in the settings, the services are told, and
    // the log names the input by number and name.
    state->setRecordedInput(ids[1]);
    EXPECT_EQ(state->settings().recordedInputID(), ids[1]);
    EXPECT_EQ(state->recordedInput()->name, "Cam B");
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"recordedInputChanged()"}));
    EXPECT_TRUE(log.contains("Recording follows input 2 Cam B"));

    // An ID the switcher does not have is not refused. It resolves to no input, so the recording
    // follows the show, as if nothing had been chosen.
    state->setRecordedInput(Uuid::random());
    EXPECT_TRUE(log.contains("Recording follows the switched show")) << "an input that is not in the switcher";
    EXPECT_EQ(state->recordedInput(), std::nullopt);
}

// All three inputs share one manufacturer, so that cannot be what tells them apart. The replay
// input drops out, whereas a media input stays on offer although it is no camera either.
TEST_F(SwitchingActionsTest, TheReplayInputIsNeverOfferedForRecording) {
    SwitcherState s;
    SwitcherInputState replayInput = input(ReplayInputDevice::inputID, 2, "Vazaro");
    replayInput.deviceID = {CaptureManufacturer::mock, "replay"};
    SwitcherInputState media = input(ids[2], 3, "Clip");
    media.deviceID = {CaptureManufacturer::mock, "media:" + Uuid::random().toString()};
    s.inputs = {input(ids[0], 1, "Cam A"), replayInput, media};
    state->switcher.set(s);
    const auto offered = state->inputsThatCanRecord();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].id, ids[0]);
    EXPECT_EQ(offered[1].name, "Clip") << "media inputs stay";
}

TEST_F(SwitchingActionsTest, ReplayPicksAreStoredLoggedAndToldOnlyForKnownInputs) {
    showInputs(2, 1, 2);
    // Input 1 keeps its replay pick in a setting of its own, switcherPrimaryRecordsForReplay.
    // Other inputs keep theirs in their entry of switcherInputs, so Cam B needs one before its
    // pick can be stored.
    SwitcherInputSetting camB;
    camB.id = ids[1], camB.name = "Cam B";
    state->settings().switcherInputs.set({camB});
    state->services.forceSet(services);
    test::LogCapture log;

    // An ID that belongs to no input stops here, before anything is logged or the services are
    // told.
    state->setRecordsForReplay(Uuid::random(), false);
    EXPECT_TRUE(services->calls().empty());
    EXPECT_TRUE(log.messages().empty());

    state->setRecordsForReplay(ids[1], false);
    EXPECT_FALSE(state->recordsForReplay(ids[1]));
    EXPECT_TRUE(log.contains("Vazaro: Cam B not recorded for replay"));
    state->setRecordsForReplay(SwitcherInputSetting::primaryID, false);
    EXPECT_FALSE(state->settings().switcherPrimaryRecordsForReplay());
    EXPECT_TRUE(log.contains("Vazaro: Cam A not recorded for replay"));
    // One call for each accepted pick: Cam B and input 1. The unknown input at the start adds
    // none.
    EXPECT_EQ(services->count("replayPicksChanged"), 2u);
}

// The result is either an angle or a refusal with its alert text. An angle is an optional ID in
// which empty means Program, so the first case expects an empty optional as a success. Number 0
// asks for Program, and other numbers are looked up among the choices.
TEST(SwitchingRules, AnAngleNumberPicksAnAngleOrSaysWhyNot) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    const std::vector<SwitcherInputState> choices{input(a, 1, "Cam A"), input(b, 2, "Cam B")};
    struct Case {
        const char* name;
        int64_t number;
        bool includesProgram;
        std::vector<SwitcherInputState> choices;
        AngleChoice expected;
    };
    // The refusal depends on what is on offer: with no choices it explains how angles come about,
    // and with some it lists them. Asking for 4 when inputs 1 and 2 are recorded therefore gives
    // "Angles: 1 Cam A, 2 Cam B."
    const Case cases[] = {
        {"Program when replay may play it", 0, true, choices, std::optional<Uuid>{}},
        {"Program when it may not", 0, false, choices,
         SwitcherRefusal{"Vazaro doesn't play Program",
                 "Vazaro plays the inputs picked for it. To replay Program too, turn it on in Settings \u203a "
                 "Recording."}},
        {"no angles", 1, false, {},
         SwitcherRefusal{"No camera angles yet",
                 "With two or more inputs, each camera is recorded on its own (Settings \u203a Recording)."}},
        {"an angle", 2, false, choices, std::optional<Uuid>{b}},
        {"not an angle", 4, false, choices, SwitcherRefusal{"Input 4 is not recorded", "Angles: 1 Cam A, 2 Cam B."}},
    };
    for (const auto& c : cases) EXPECT_EQ(replayAngleForNumber(c.number, c.includesProgram, c.choices), c.expected) << c.name;
}

TEST_F(SwitchingActionsTest, AnOpenArchiveRefusesAnglesAndTitlesProgram) {
    showInputs(2, 1, 2);
    state->services.forceSet(services);
    SwitcherInputSetting camB;
    camB.id = ids[1], camB.name = "Cam B";  // picked for replay, as new inputs are
    state->settings().switcherInputs.set({camB});
    // An angle needs both a recording of its own, listed here, and a replay pick in the settings.
    // With either missing, the title below would fall back to Program.
    state->replayModel.replayAngles.set({{ids[0], 1, "Cam A"}, {ids[1], 2, "Cam B"}});
    state->replayAngle.set(ids[1]);
    EXPECT_EQ(state->replayAngleTitle(), "2 Cam B");
    state->selectReplayAngle(int64_t(1));
    EXPECT_EQ(services->calls().back(), "selectReplayAngle(" + ids[0].toString() + ")");

    ArchiveStatus archive;
    archive.name = "Tuesday Final";
    // An open archive takes precedence over the angle. The selected ID stays in replayAngle, yet
    // the title reads Program and a new selection is refused before the services hear of it.
    state->replayModel.archive.set(archive);
    services->clearCalls();
    state->selectReplayAngle(std::optional<Uuid>{ids[0]});
    EXPECT_EQ(alerts(), (std::vector<std::pair<std::string, std::string>>{
                            {"Angles are for the live recording", "A finished session replays the show it recorded."}}));
    EXPECT_TRUE(services->calls().empty());
    EXPECT_EQ(state->replayAngleTitle(), "Program");

    // The archive is closed first, so the Program title that follows comes from the unknown angle
    // and not from the archive.
    state->replayModel.archive.set(std::nullopt);
    state->replayAngle.set(Uuid::random());
    EXPECT_EQ(state->replayAngleTitle(), "Program") << "an angle that is no choice";
}

TEST_F(SwitchingActionsTest, OnlyInputsRecordedOnTheirOwnAndStillPickedAreAngles) {
    showInputs(3, 1, 2);
    state->services.forceSet(services);
    SwitcherInputSetting camB, camC;
    camB.id = ids[1], camB.name = "Cam B";
    camC.id = ids[2], camC.name = "Cam C";
    state->settings().switcherInputs.set({camB, camC});
    // Removes whatever the set-up recorded, so that the empty list checked below speaks for the
    // refused selection alone.
    services->clearCalls();

    // Every input is picked for replay, but none has its own recording yet.
    EXPECT_TRUE(state->replayAngleChoices().empty());
    state->selectReplayAngle(int64_t(1));
    EXPECT_EQ(alerts().back().first, "No camera angles yet");
    EXPECT_TRUE(services->calls().empty());

    // Input 3 records on its own, input 2 no longer does; input 1 records but is no longer picked.
    state->replayModel.replayAngles.set({{ids[0], 1, "Cam A"}, {ids[2], 3, "Cam C"}});
    // Inputs 1 and 3 are now recorded on their own, and inputs 2 and 3 are picked. Only input 3 is
    // in both groups, so it is the single choice left.
    state->settings().switcherPrimaryRecordsForReplay.set(false);
    const auto choices = state->replayAngleChoices();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].id, ids[2]);
    // Angles go by input number and not by their place in the list: the only choice is still
    // number 3, and 2 is refused although input 2 exists and is picked.
    state->selectReplayAngle(int64_t(2));
    EXPECT_EQ(alerts().back(), (std::pair<std::string, std::string>{"Input 2 is not recorded", "Angles: 3 Cam C."}));
    state->selectReplayAngle(int64_t(3));
    EXPECT_EQ(services->calls().back(), "selectReplayAngle(" + ids[2].toString() + ")");
}

// ---- What is heard and soloed.

TEST(SwitchingRules, AnInputIsHeardByItsStripOrAsInputOneAlone) {
    const Uuid other = Uuid::random();
    auto strip = [](SwitcherAudioMode mode, double gain, bool muted) { return SwitcherAudioSetting(mode, gain, muted); };
    struct Case {
        const char* name;
        SwitcherAudioSetting audio;
        bool live;
        bool mixApplies;
        bool captureActive;
        bool primary;
        bool heard;
    };
    const Case cases[] = {
        {"follow while Live", strip(SwitcherAudioMode::follow, 0, false), true, true, true, false, true},
        {"follow off air", strip(SwitcherAudioMode::follow, 0, false), false, true, true, false, false},
        {"on above the floor", strip(SwitcherAudioMode::on, -59.5, false), false, true, false, false, true},
        {"on at -60 dB", strip(SwitcherAudioMode::on, -60, false), false, true, false, false, false},
        {"on but muted", strip(SwitcherAudioMode::on, 0, true), false, true, false, false, false},
        {"off while Live", strip(SwitcherAudioMode::off, 0, false), true, true, false, false, false},
        {"no mix: input 1 recording", strip(SwitcherAudioMode::off, 0, true), false, false, true, true, true},
        {"no mix: another input recording", strip(SwitcherAudioMode::on, 0, false), true, false, true, false, false},
        {"no mix: input 1 idle", strip(SwitcherAudioMode::on, 0, false), true, false, false, true, false},
    };
    for (const auto& c : cases) {
        // Every case uses number 1, so what makes an input the primary one is its ID. "No mix:
        // another input recording" is silent for that reason alone.
        SwitcherInputState in = input(c.primary ? SwitcherInputSetting::primaryID : other, 1, "A");
        in.audio = c.audio;
        const std::optional<Uuid> live = c.live ? std::optional<Uuid>(in.id) : std::nullopt;
        EXPECT_EQ(switcherInputIsHeard(in, live, c.mixApplies, c.captureActive), c.heard) << c.name;
    }
    // A running switcher device settles the matter, even when input 1 is said to record alone.
    // Without a device, recording alone rules the mix out, and otherwise the third argument is the
    // answer.
    EXPECT_TRUE(switcherMixApplies(true, true, false)) << "a running switcher device";
    EXPECT_FALSE(switcherMixApplies(false, true, true)) << "input 1 records alone";
    EXPECT_TRUE(switcherMixApplies(false, false, true));
    EXPECT_FALSE(switcherMixApplies(false, false, false));
}

TEST_F(SwitchingActionsTest, SoloCountsOnceTheSwitcherIsClockedAndDescribesItself) {
    showInputs(3, 1, 2);
    state->services.forceSet(services);
    // Input 3 is soloed before input 1, but the description below lists input 1 first: it follows
    // the order of the inputs, not that of the clicks. Both solos are remembered while the
    // switcher is not clocked and take effect once it is.
    state->toggleSolo(ids[2]);
    state->toggleSolo(ids[0]);
    EXPECT_FALSE(state->soloActive()) << "not clocked yet";
    state->switcher.mutate([](SwitcherState& s) { s.isClocked = true; });
    EXPECT_TRUE(state->soloActive());
    EXPECT_EQ(state->soloDescription(), "Input 1 \u00b7 Cam A, Input 3 \u00b7 Cam C");

    // The Preview solo may be set before any media is cued. It joins the description only when
    // there is a cue to name.
    state->setSoloPreview(true);
    EXPECT_EQ(state->soloDescription(), "Input 1 \u00b7 Cam A, Input 3 \u00b7 Cam C") << "no media cued";
    MediaCue cue;
    cue.name = "Clip";
    state->mediaPreviewCue.set(cue);
    EXPECT_EQ(state->soloDescription(), "Input 1 \u00b7 Cam A, Input 3 \u00b7 Cam C, Preview \u00b7 Clip");

    state->toggleSolo(ids[0]);
    state->toggleSolo(ids[2]);
    // Without a clock the inputs' solos would not count, but they are already off. The cued media
    // does not depend on the switcher's clock, so its solo remains active.
    state->switcher.mutate([](SwitcherState& s) { s.isClocked = false; });
    EXPECT_TRUE(state->soloActive()) << "the cued media soloed";
    EXPECT_EQ(state->soloDescription(), "Preview \u00b7 Clip");
    // Four toggles and one change of the Preview solo. Each is passed on, including those made
    // before the switcher was clocked.
    EXPECT_EQ(services->count("setSolo"), 5u);
    state->clearSolo();
    EXPECT_FALSE(state->soloActive());
    // Clearing drops both kinds of solo in one call: no inputs, and false for Preview.
    EXPECT_EQ(services->calls().back(), "setSolo({0 items}, false)");
}

}  // namespace
}  // namespace velmorant
