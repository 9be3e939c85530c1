// The switcher's media inputs from the model: which inputs are media inputs, their stored
// options and loop default, the transport of the Preview and Live inputs (steps and which cue
// each verb acts on), the Preview monitor test the keyboard asks and the keyboard's step, and
// the monitor output device. Over fake services that record what the engine is asked.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppStateKeyboard.h"
#include "app/MediaInputActions.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;

// Fills just the id, number, name and device; everything else, such as the signal flag, keeps its
// default. The name follows the number, so number 2 gives "Input 2".
SwitcherInputState inputOf(const Uuid& id, int64_t number, CaptureDeviceID deviceID) {
    SwitcherInputState input;
    input.id = id;
    input.number = number;
    input.name = "Input " + std::to_string(number);
    input.deviceID = std::move(deviceID);
    return input;
}

// What comes after the prefix is the source's id, a playlist's or a single asset's. The text alone
// does not say which of the two it is.
CaptureDeviceID mediaDevice(const Uuid& source) { return {CaptureManufacturer::mock, "media:" + source.toString()}; }

// Each device goes into a list of one input under a fresh id, so the device is the one thing that
// can change the answer.
TEST(MediaInputRules, OnlyAMediaPrefixFollowedByAUuidNamesASource) {
    const Uuid source = Uuid::random();
    // toString() writes upper case, so the lower-case text needs a helper. The expected value is
    // the same Uuid, because the comparison is on the parsed id and not on its spelling.
    const std::string lower = test::lowerCaseText(source);
    struct Case {
        const char* name;
        CaptureDeviceID device;
        std::optional<Uuid> source;
    };
    // The cases vary the three parts a device has: manufacturer, prefix and id text. substr(1)
    // drops the first character, so that id is one character short and must be refused, not
    // completed. The camera carries a valid UUID without the prefix, which shows that the UUID
    // alone is not enough.
    const Case cases[] = {
        {"a media input", mediaDevice(source), source},
        {"a media input written in lower case", {CaptureManufacturer::mock, "media:" + lower}, source},
        // The manufacturer is not what makes a media input.
        {"another family's media id", {CaptureManufacturer::ndi, "media:" + source.toString()}, source},
        {"the replay input", {CaptureManufacturer::mock, "replay"}, std::nullopt},
        {"a camera", {CaptureManufacturer::usb, source.toString()}, std::nullopt},
        {"media: and no UUID", {CaptureManufacturer::mock, "media:"}, std::nullopt},
        {"media: and a broken UUID", {CaptureManufacturer::mock, "media:" + source.toString().substr(1)}, std::nullopt},
        {"the prefix in another case", {CaptureManufacturer::mock, "Media:" + source.toString()}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Uuid id = Uuid::random();
        EXPECT_EQ(mediaInputSourceID({inputOf(id, 2, c.device)}, id), c.source);
    }
    // The list does hold a media input here, but the id asked for is another one. The lookup must
    // go by id and give nothing, not fall back to the input it has.
    EXPECT_EQ(mediaInputSourceID({inputOf(Uuid::random(), 2, mediaDevice(source))}, Uuid::random()), std::nullopt);
}

// The target is position plus step, held between 0 and the duration, and 0 wherever the sum or the
// duration is unusable. The transport's step relies on this, so the time it sends to the engine is
// a real number.
TEST(MediaInputRules, AStepStaysWithinZeroAndTheDuration) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double position, step, duration, target;
    };
    // 4 - 10 is -6 and becomes 0; 58 + 10 is 68 and becomes 60; -3 + 1 is -2 and becomes 0. A
    // negative, zero or NaN duration leaves no room to step, so the target is 0. An infinite step
    // stops at the end, but infinity plus -infinity is NaN and goes to 0.
    const Case cases[] = {
        {4, -10, 60, 0},    {4, 1, 60, 5},        {4, -1, 60, 3},      {58, 10, 60, 60},
        {4, 1, -1, 0},      {4, 1, nan, 0},       {nan, 1, 60, 0},     {-3, 1, 60, 0},
        {4, 1, 0, 0},       {4, nan, 60, 0},      {4, infinity, 60, 60}, {infinity, -infinity, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " + " << c.step << " within " << c.duration);
        // NaN compares unequal to everything, itself included, so a NaN that slipped through the
        // clamping would fail here.
        EXPECT_EQ(mediaStepTarget(c.position, c.step, c.duration), c.target);
    }
}

// An AppState over an in-memory store, with six inputs that cover the kinds the rules tell apart:
// a camera as input 1, a looping and a non-looping playlist, a single asset, the replay input and
// a media prefix without an id. The fake services start detached; a test that expects engine calls
// attaches them with services.forceSet first.
class MediaInputActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library first: a new document rebuilds the switcher from the settings.
        MediaPlaylist looping, once;
        // The ids are the fixture's own, so the devices built below can name these playlists as
        // their sources.
        looping.id = loopingPlaylist;
        looping.loopAll = true;
        once.id = oncePlaylist;
        once.loopAll = false;
        // The asset's id appears nowhere in this document. Its input counts as a media input
        // through its device id alone, and no playlist is there to give it a loop default.
        state->mediaModel.mediaDocument.forceSet(MediaDocument{{}, {looping, once}});

        SwitcherState s;
        s.inputs = {inputOf(SwitcherInputSetting::primaryID, 1, {CaptureManufacturer::usb, "cam-1"}),
                    inputOf(loopingInput, 2, mediaDevice(loopingPlaylist)),
                    inputOf(onceInput, 3, mediaDevice(oncePlaylist)),
                    inputOf(assetInput, 4, mediaDevice(asset)),
                    inputOf(replayInput, 5, {CaptureManufacturer::mock, "replay"}),
                    inputOf(brokenInput, 6, {CaptureManufacturer::mock, "media:"})};
        // This replaces the whole switcher state, so what the document change rebuilt is gone and
        // exactly the six inputs remain.
        state->switcher.set(s);
    }

    /// Puts the switcher in clocked mode with `live` Live and `preview` on Preview, nothing
    /// cued in the media preview: the Preview monitor shows the switcher's Preview.
    void showSwitcher(const Uuid& live, const Uuid& preview) {
        // mutate changes the three fields in place and keeps the inputs from SetUp; setting a new
        // state would lose them.
        state->switcher.mutate([&](SwitcherState& s) {
            s.isClocked = true;
            s.liveID = live;
            s.previewID = preview;
        });
    }
    // The defaults describe a 60 second movie. A still is made with duration 0 and isImage true.
    static SwitcherMediaCue cue(const Uuid& input, double duration = 60, bool isImage = false) {
        return {input, "Clip", false, duration, isImage};
    }
    // The position lives in the clocks and not in the cue, so a step needs both to be set.
    // Starting from the current snapshot leaves the other clocks as they are.
    void previewPosition(double seconds) {
        ClocksSnapshot next = state->clocks.snapshot();
        next.switcherMediaPosition = seconds;
        state->clocks.apply(next);
    }
    // Reads the store itself and not the model, so a test sees what was really saved. An absent
    // key gives nullopt.
    std::optional<nlohmann::json> storedOptions() const { return defaults->object("mediaInputOptions"); }

    // Members are built in the order they are declared, and state is built from this store, so it
    // has to stay above state. Keeping a pointer here lets the tests look at what the model wrote.
    const std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    std::unique_ptr<AppState> state = test::makeState(defaults);
    // The fixture shares ownership, so the recorded calls can still be read after a test has
    // detached the services from the state.
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    const Uuid loopingPlaylist = Uuid::random(), oncePlaylist = Uuid::random(), asset = Uuid::random();
    const Uuid loopingInput = Uuid::random(), onceInput = Uuid::random(), assetInput = Uuid::random(),
               replayInput = Uuid::random(), brokenInput = Uuid::random();
};

// Two questions are asked of each input: its options, which are nullopt when it is no media input,
// and whether it loops, which has a plain answer for every id, even an unknown one.
TEST_F(MediaInputActionsTest, WithoutStoredOptionsAPlaylistLoopsAsItSaysAndAnAssetDoesNot) {
    struct Case {
        const char* name;
        Uuid input;
        std::optional<MediaInputOptions> options;
        bool loops;
    };
    // The first field is the loop choice, the second autoplay. An empty loop choice means nobody
    // has decided, which differs from false: it lets the playlist's own loopAll answer, true for
    // one playlist here and false for the other.
    const MediaInputOptions unset{std::nullopt, true};
    const Case cases[] = {
        {"a playlist that loops", loopingInput, unset, true},
        {"a playlist that plays once", onceInput, unset, false},
        {"a single asset", assetInput, unset, false},
        {"input 1, a camera", SwitcherInputSetting::primaryID, std::nullopt, false},
        {"the replay input", replayInput, std::nullopt, false},
        {"media: and no UUID", brokenInput, std::nullopt, false},
        {"an id no input has", Uuid::random(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(state->mediaInputOptions(c.input), c.options);
        EXPECT_EQ(state->mediaInputLoops(c.input), c.loops);
    }

    // A stored choice wins over the playlist's own, both ways; the asset's record is its source's.
    state->setMediaInputLoops(loopingInput, false);
    // Each choice is the opposite of the default seen above, looping to false and asset to true,
    // so a setter that did nothing would show.
    state->setMediaInputLoops(assetInput, true);
    EXPECT_FALSE(state->mediaInputLoops(loopingInput));
    EXPECT_TRUE(state->mediaInputLoops(assetInput));
    // The input nobody touched still follows its playlist, so a choice for one source does not
    // spread to another.
    EXPECT_FALSE(state->mediaInputLoops(onceInput));
}

// A setter reads the source's current options, changes one field, writes the record back and then
// reports the source to the engine. The steps below build on each other, so their order matters.
TEST_F(MediaInputActionsTest, ChangingOneOptionKeepsTheOtherStoresItBySourceAndTellsTheEngine) {
    state->services.forceSet(services);
    state->setMediaInputAutoPlay(onceInput, false);
    // Turning autoplay off must not fill in the loop choice: it stays empty, and the playlist
    // keeps deciding.
    EXPECT_EQ(state->mediaInputOptions(onceInput), (MediaInputOptions{std::nullopt, false}));
    state->setMediaInputLoops(onceInput, true);
    EXPECT_EQ(state->mediaInputOptions(onceInput), (MediaInputOptions{true, false}));
    // This is the asset's first record, so autoplay is written with its default, true, beside the
    // chosen false.
    state->setMediaInputLoops(assetInput, false);
    EXPECT_EQ(state->mediaInputOptions(assetInput), (MediaInputOptions{false, true}));

    // Saved under the source's upper-case id, "loops" only where it was chosen.
    const nlohmann::json expected = {{oncePlaylist.toString(), {{"loops", true}, {"autoPlay", false}}},
                                     {asset.toString(), {{"loops", false}, {"autoPlay", true}}}};
    EXPECT_EQ(storedOptions(), expected);
    // One call for each setter used, in order, and each names the source and not the input. The
    // first playlist appears twice because it was changed twice.
    EXPECT_EQ(services->calls(), (Calls{"mediaInputOptionsChanged(" + oncePlaylist.toString() + ")",
                                        "mediaInputOptionsChanged(" + oncePlaylist.toString() + ")",
                                        "mediaInputOptionsChanged(" + asset.toString() + ")"}));

    // Inputs that are no media inputs change nothing and reach no engine.
    services->clearCalls();
    // A camera, the replay input, a prefix without an id and an id no input has: none of them
    // yields a source, so there is no key to store under.
    for (const Uuid& id : {SwitcherInputSetting::primaryID, replayInput, brokenInput, Uuid::random()}) {
        state->setMediaInputLoops(id, true);
        state->setMediaInputAutoPlay(id, false);
    }
    EXPECT_EQ(storedOptions(), expected);
    EXPECT_TRUE(services->calls().empty());

    // Options belong to the source: an input playing the same source again finds them.
    const Uuid again = Uuid::random();
    // Input 7 is added after the choices were made and has never been set itself, so the {true,
    // false} it reports can come only from the record kept for its playlist.
    state->switcher.mutate([&](SwitcherState& s) { s.inputs.push_back(inputOf(again, 7, mediaDevice(oncePlaylist))); });
    EXPECT_EQ(state->mediaInputOptions(again), (MediaInputOptions{true, false}));
}

// SetUp attaches no services, so the setter has to work with no engine to tell.
TEST_F(MediaInputActionsTest, WithoutServicesOptionsAreStillStored) {
    state->setMediaInputAutoPlay(loopingInput, false);
    EXPECT_EQ(state->mediaInputOptions(loopingInput), (MediaInputOptions{std::nullopt, false}));
    EXPECT_TRUE(state->mediaInputLoops(loopingInput));
}

// A step adds to the Preview position clock, clamps to the cue's duration and sends a single seek
// to the cue's input.
TEST_F(MediaInputActionsTest, StepsSeekThePreviewInputWithinItsItem) {
    state->services.forceSet(services);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double position, step, duration;
        const char* seek;
    };
    const Case cases[] = {
        {4, -10, 60, "0"}, {4, 1, 60, "5"}, {58, 10, 60, "60"}, {4, 10, -5, "0"}, {4, 10, nan, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " + " << c.step << " within " << c.duration);
        services->clearCalls();
        // The duration travels with the cue and the position with the clocks, so both are set anew
        // for each case: 58 + 10 with a 60 second cue asks for 60.
        state->switcherMediaCue.set(cue(onceInput, c.duration));
        previewPosition(c.position);
        state->switcherMediaStep(c.step);
        EXPECT_EQ(services->calls(), Calls{"switcherMediaSeek(" + onceInput.toString() + ", " + c.seek + ")"});
    }

    // Seeking passes the time on as it is: the engine takes a negative one as 0.
    services->clearCalls();
    state->switcherMediaSeek(-2.5);
    EXPECT_EQ(services->calls(), Calls{"switcherMediaSeek(" + onceInput.toString() + ", -2.5)"});

    // Without a Preview cue, or without services, nothing is asked (a Live cue does not count).
    services->clearCalls();
    state->switcherMediaCue.set(std::nullopt);
    state->switcherLiveMediaCue.set(cue(loopingInput));
    state->switcherMediaStep(1);
    state->switcherMediaSeek(3);
    EXPECT_TRUE(services->calls().empty());
    // The cue is put back first, so that the missing services are the one reason left for nothing
    // to happen.
    state->switcherMediaCue.set(cue(onceInput));
    state->services.forceSet(nullptr);
    state->switcherMediaStep(1);
    state->switcherMediaSeek(3);
    EXPECT_TRUE(services->calls().empty());
}

// Preview and Live share the same engine calls and differ only in the input passed, so the id in
// the recorded call shows which cue a verb has read.
TEST_F(MediaInputActionsTest, EachTransportVerbActsOnTheInputOfItsOwnCue) {
    state->services.forceSet(services);
    const std::string preview = onceInput.toString(), live = loopingInput.toString();
    struct Case {
        const char* name;
        void (AppState::*verb)();
        std::string call;
    };
    const Case cases[] = {
        {"Preview play", &AppState::switcherMediaTogglePlay, "switcherMediaTogglePlay(" + preview + ")"},
        {"Live play", &AppState::switcherLiveMediaTogglePlay, "switcherMediaTogglePlay(" + live + ")"},
        {"Preview back to start", &AppState::switcherMediaBackToStart, "switcherMediaDevice(" + preview + ")"},
        {"Live back to start", &AppState::switcherLiveMediaBackToStart, "switcherMediaDevice(" + live + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cues are present and name different inputs. With just one set, a verb reading the
        // wrong cue could go unnoticed.
        state->switcherMediaCue.set(cue(onceInput));
        state->switcherLiveMediaCue.set(cue(loopingInput));
        services->clearCalls();
        (*state.*c.verb)();
        EXPECT_EQ(services->calls(), Calls{c.call});

        // With no cue of its own, the verb does nothing, whatever the other cue is.
        state->switcherMediaCue.set(std::nullopt);
        state->switcherLiveMediaCue.set(std::nullopt);
        services->clearCalls();
        (*state.*c.verb)();
        EXPECT_TRUE(services->calls().empty());
    }
}

// Starts from a state where the answer is yes, then breaks one condition at a time and expects no.
// The first expectation matters: without it, the refusals could have some other cause.
TEST_F(MediaInputActionsTest, ThePreviewMonitorShowsAMediaInputOnlyWhenItIsThePlayablePreviewInput) {
    showSwitcher(SwitcherInputSetting::primaryID, onceInput);
    state->switcherMediaCue.set(cue(onceInput));
    EXPECT_TRUE(state->switcherMediaIsOnPreviewMonitor());

    struct Case {
        const char* name;
        std::function<void(AppState&)> change;
    };
    const Case cases[] = {
        {"a still image", [&](AppState& s) { s.switcherMediaCue.set(cue(onceInput, 0, true)); }},
        {"no cue", [&](AppState& s) { s.switcherMediaCue.set(std::nullopt); }},
        {"another input on Preview", [&](AppState& s) { s.switcher.mutate([&](SwitcherState& w) { w.previewID = assetInput; }); }},
        {"a library item cued in Preview",
         [&](AppState& s) { s.mediaPreviewCue.set(MediaCue{asset, std::nullopt, 0, "Slide", false}); }},
        {"the switcher not clocked", [&](AppState& s) { s.switcher.mutate([](SwitcherState& w) { w.isClocked = false; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case keeps one change from leaking into the next; the lambdas
        // change only the state they are handed.
        auto other = test::makeState();
        // The document goes in before the switcher, as in SetUp: the other way round, the rebuild
        // would replace the copied inputs.
        other->mediaModel.mediaDocument.forceSet(state->mediaModel.mediaDocument());
        other->switcher.set(state->switcher());
        other->switcherMediaCue.set(state->switcherMediaCue());
        c.change(*other);
        EXPECT_FALSE(other->switcherMediaIsOnPreviewMonitor());
    }
}

// Right steps forward by 1 second and Shift with Left back by 10, through the same seek as the
// transport's own step.
TEST_F(MediaInputActionsTest, TheArrowKeysStepTheSwitcherMediaOnlyWhenThePreviewMonitorShowsIt) {
    state->services.forceSet(services);
    showSwitcher(SwitcherInputSetting::primaryID, onceInput);
    previewPosition(30);
    const std::shared_ptr<DeckKeyboard> keyboard = makeDeckKeyboard(*state);
    KeyPress right;
    right.position = KeyPosition::right;
    KeyPress shiftLeft;
    shiftLeft.position = KeyPosition::left;
    shiftLeft.modifiers.shift = true;

    state->switcherMediaCue.set(cue(onceInput));
    keyboard->keyDown(right, KeyFocus{});
    keyboard->keyDown(shiftLeft, KeyFocus{});
    // Both steps start from 30, because the fake engine moves no clock after a seek: 30 + 1 is 31
    // and 30 - 10 is 20, not 21.
    EXPECT_EQ(services->count("switcherMediaSeek"), 2u);
    const Calls& calls = services->calls();
    // Searching the list, instead of comparing all of it, leaves room for other calls a key press
    // may cause.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "switcherMediaSeek(" + onceInput.toString() + ", 31)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "switcherMediaSeek(" + onceInput.toString() + ", 20)"), calls.end());

    // A still image on Preview has no transport: the keys go to the deck instead.
    services->clearCalls();
    state->switcherMediaCue.set(cue(onceInput, 0, true));
    keyboard->keyDown(right, KeyFocus{});
    EXPECT_EQ(services->count("switcherMediaSeek"), 0u);
}

// Storing and telling the engine are separate: an equal value is not announced again by the
// setting, yet the engine hears of every choice while services are attached.
TEST_F(MediaInputActionsTest, ChoosingTheMonitorOutputStoresItAndAlwaysTellsTheEngine) {
    state->services.forceSet(services);
    int notified = 0;
    Connection observer = state->settings().monitorOutputDeviceUID.connect([&](const auto&) { ++notified; });

    state->setMonitorOutputDevice(std::string("alsa_output.usb-Headphones"));
    state->setMonitorOutputDevice(std::string("alsa_output.usb-Headphones"));
    EXPECT_EQ(state->settings().monitorOutputDeviceUID(), "alsa_output.usb-Headphones");
    EXPECT_EQ(defaults->object("monitorOutputDeviceUID"), nlohmann::json("alsa_output.usb-Headphones"));
    // Two equal choices give one notification. Connecting does not notify by itself, or this would
    // be 2.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(services->count("monitorOutputChanged"), 2u);

    // None is the system's default output: nothing stored.
    state->setMonitorOutputDevice(std::nullopt);
    EXPECT_EQ(state->settings().monitorOutputDeviceUID(), std::nullopt);
    // Clearing removes the key; it does not leave a JSON null behind, which would compare as a
    // value.
    EXPECT_EQ(defaults->object("monitorOutputDeviceUID"), std::nullopt);
    EXPECT_EQ(services->count("monitorOutputChanged"), 3u);

    // Without services only the setting changes.
    state->services.forceSet(nullptr);
    state->setMonitorOutputDevice(std::string("hdmi"));
    EXPECT_EQ(state->settings().monitorOutputDeviceUID(), "hdmi");
}

}  // namespace
}  // namespace velmorant
