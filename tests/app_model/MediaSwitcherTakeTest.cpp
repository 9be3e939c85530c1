// Taking media cued in Preview to Program through the switcher: the values a take derives,
// its refusals, the switcher path's wait, cue and switch, the direct path, and a newer take
// calling off an older one. Time runs on a manual clock; nothing sleeps.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/SwitcherInputs.h"
#include "program/Switcher.h"
#include "support/TestSupport.h"
#include "app/MediaSwitcherTake.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Alerts = std::vector<std::pair<std::string, std::string>>;

// Sets no playlist, index or picture flag, so the cue stands for a single movie until a test
// changes those fields.
MediaCue movieCue(const Uuid& asset, std::string name) {
    MediaCue cue;
    cue.assetID = asset;
    cue.name = std::move(name);
    return cue;
}

// The playlist is passed in beside the cue, because the cue holds just its id and the playlist may
// have left the library since.
TEST(MediaTakeValuesTest, APlaylistItemTakesThePlaylistAndASinglePictureNeedsNoCue) {
    MediaPlaylist show;
    show.name = "Show";
    const Uuid asset = Uuid::random();
    MediaCue fromPlaylist = movieCue(asset, "Opener");
    fromPlaylist.playlistID = show.id;
    fromPlaylist.itemIndex = 2;
    MediaCue picture = movieCue(asset, "Logo");
    picture.isImage = true;
    MediaCue pictureInPlaylist = picture;
    pictureInPlaylist.playlistID = show.id;
    pictureInPlaylist.itemIndex = 1;
    struct Case {
        const char* name;
        MediaCue cue;
        std::optional<MediaPlaylist> playlist;
        MediaTakeValues expected;
    };
    // The expected fields are the source, its name, the item index, the start position and whether
    // the input must be cued. A lost playlist falls back to the asset, and its index goes from 2
    // to 0. A picture has no position, so 1.5 becomes 0; inside a playlist it is still cued, as
    // item 1 has to be selected.
    const Case cases[] = {
        {"playlist item", fromPlaylist, show, {show.id, "Show", 2, 1.5, true}},
        {"playlist gone from the library", fromPlaylist, std::nullopt, {asset, "Opener", 0, 1.5, true}},
        {"single movie", movieCue(asset, "Clip"), std::nullopt, {asset, "Clip", 0, 1.5, true}},
        {"single picture", picture, std::nullopt, {asset, "Logo", 0, 0, false}},
        {"picture in a playlist", pictureInPlaylist, show, {show.id, "Show", 1, 0, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(mediaTakeValues(c.cue, c.playlist, 1.5), c.expected) << c.name;
}

// Plays the engine's part by hand. A cut or auto stores an input and starts a waiting task;
// publish() lets the input appear, with or without a picture; advancing the clock lets the task
// look again; and calling mediaCueCompletion answers its cue. Only then does the take switch. A
// step left out leaves the take waiting.
class MediaSwitcherTakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scheduler and the time source must be the same clock. If one of them ran on real
        // time, the task's wake-ups and its 4 second limit would drift apart.
        state->scheduler = &clock;
        state->monotonicNow = [this] { return clock.now(); };
        state->services.forceSet(services);
        // Set explicitly, so the tests do not depend on the setting's default.
        state->settings().inputsStartInPreview.set(false);
    }
    // The device is a real Switcher, so it is shut down before the members are destroyed.
    void TearDown() override { device->shutdown(); }

    /// Input 1 stored and Live.
    void withInputOne() {
        state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::usb, "cam"});
        state->settings().switcherPrimaryName.set("Cam A");
        // Comes after both settings, since the switcher state is built from what they hold at this
        // moment.
        state->refreshSwitcherFromSettings();
    }
    // A take reads the cue from one place and its position from the clocks, so both are in place
    // before a test cuts.
    void cue(const MediaCue& cue, double position = 0) {
        state->mediaPreviewCue.set(cue);
        ClocksSnapshot next = state->clocks.snapshot();
        next.mediaPreviewPosition = position;
        state->clocks.apply(next);
    }
    /// The coordinator has taken the media out of Preview, as its clearMediaPreview does.
    void previewCleared() { state->mediaPreviewCue.set(std::nullopt); }
    /// The engine switcher runs and publishes these inputs, clocked, with input 1 Live.
    void publish(const std::vector<Uuid>& inputs, bool signal, std::optional<Uuid> live = SwitcherInputSetting::primaryID) {
        // A plain pointer: the fixture's device keeps the object alive. Until this is set, a take
        // has no switcher to work with and goes on waiting.
        services->switcherDevice = device.get();
        SwitcherState s;
        for (const auto& id : inputs) {
            SwitcherInputState in;
            // The number is taken before the input is added, so the first gets 1 and the second 2.
            in.id = id, in.number = int64_t(s.inputs.size()) + 1, in.name = "In", in.hasSignal = signal;
            // The device comes from the stored setting. An id with no setting keeps an empty
            // device.
            if (const auto stored = state->switcherInputSetting(id)) in.deviceID = stored->deviceID;
            s.inputs.push_back(in);
        }
        s.liveID = live, s.isClocked = true;
        state->switcher.set(s);
    }
    // Reduced to title and detail, so a whole list can be compared in order, and an alert too many
    // fails as well as a missing one.
    Alerts alerts() const {
        Alerts out;
        for (const auto& alert : state->alertsModel.alerts()) out.emplace_back(alert.title, alert.detail);
        return out;
    }
    // A take appends its input, so the last one is the newest. Input 1 is kept in settings of its
    // own and is not in this list: before a take has stored something the list is empty, and
    // back() must not be called.
    Uuid lastStoredInput() const { return state->settings().switcherInputs().back().id; }

    // Declared before state, which holds a pointer to it. Members are destroyed in reverse order,
    // so the clock outlives the model.
    ManualScheduler clock;
    std::shared_ptr<Switcher> device = Switcher::create();
    std::unique_ptr<AppState> state = test::makeState();
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::vector<std::string> spoken;
    test::SpokenLines speaking{spoken};
    test::LogCapture log;
};

// The same cue is asked about with the delay off and then on, so the setting alone turns the
// answer.
TEST_F(MediaSwitcherTakeTest, OnlyWithoutTheDelayDoesCuedMediaTakeThroughTheSwitcher) {
    withInputOne();
    state->switcherCut();
    EXPECT_FALSE(state->mediaCueTakesThroughSwitcher()) << "nothing cued";
    cue(movieCue(Uuid::random(), "Clip"));
    EXPECT_TRUE(state->mediaCueTakesThroughSwitcher());
    state->settings().programDelayEnabled.set(true);
    EXPECT_FALSE(state->mediaCueTakesThroughSwitcher());
    state->switcherCut();
    EXPECT_EQ(alerts(), (Alerts{{"Add a second input to switch", "Use the + tile under the monitors to add a camera."}}))
        << "the switcher's own cut";
    // No input was stored, which shows that the cued clip did not start a take on the second cut.
    EXPECT_TRUE(state->settings().switcherInputs().empty());
}

TEST_F(MediaSwitcherTakeTest, AnUnplayableCueIsRefusedAndStaysInPreview) {
    withInputOne();
    const MediaCue clip = movieCue(Uuid::random(), "Clip");
    cue(clip);
    // The status names the cued clip's own asset, so the failure belongs to this cue.
    state->mediaPreview.mutate([&](MediaPlayerStatus& p) { p.assetID = clip.assetID, p.unplayable = true; });
    state->switcherCut();
    EXPECT_EQ(alerts(), (Alerts{{"Can't play Clip",
                                 "The file is missing or can't be read. Press Esc to clear Preview."}}));
    EXPECT_EQ(state->mediaPreviewCue(), clip);
    EXPECT_TRUE(services->calls().empty());
    // The refusal comes before a task is made, so there is nothing to call off later.
    EXPECT_EQ(state->mediaTakeTask, nullptr);
}

// Follows one take from end to end: input stored, Preview cleared, wait for a picture, cue, then
// switch. The cued item is index 2 at 1.5 seconds, and both numbers must reach the engine.
TEST_F(MediaSwitcherTakeTest, APlaylistItemIsAddedCuedPausedAndCutTo) {
    withInputOne();
    MediaPlaylist show;
    show.name = "Show";
    state->mediaModel.mediaDocument.forceSet(MediaDocument{{}, {show}});
    MediaCue item = movieCue(Uuid::random(), "Opener");
    item.playlistID = show.id, item.itemIndex = 2;
    cue(item, 1.5);

    state->switcherCut();
    previewCleared();
    const Uuid input = lastStoredInput();
    // The device is made from the playlist's id and not the item's asset. That is why another item
    // of the same playlist later finds this input.
    EXPECT_EQ(state->settings().switcherInputs().back().deviceID, mediaInputDeviceID(show.id));
    EXPECT_TRUE(log.contains("Media: Show to Program through the switcher"));
    EXPECT_EQ(services->count("clearMediaPreview"), 1u);
    services->clearCalls();

    // The engine publishes the new input without a picture, then with one.
    publish({SwitcherInputSetting::primaryID, input}, false);
    // The input exists but has no signal, so the task keeps waiting and asks for no cue, well
    // within its 4 seconds.
    clock.advance(0.1);
    EXPECT_EQ(services->count("switcherMediaCue"), 0u);
    publish({SwitcherInputSetting::primaryID, input}, true);
    clock.advance(0.02);
    // The cue is the only call so far: nothing may reach Preview or Program until the engine has
    // answered it.
    ASSERT_EQ(services->calls(), (std::vector<std::string>{"switcherMediaCue(" + input.toString() + ", 2, 1.5, false, 2)"}));
    services->mediaCueCompletion(true);
    // Once the cue has loaded, the input goes to Preview first and is cut to second.
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"switcherMediaCue(" + input.toString() + ", 2, 1.5, false, 2)",
                                                           "switcherPreview(" + input.toString() + ")",
                                                           "switcherCut(" + input.toString() + ")"}));
    EXPECT_TRUE(state->mediaTakeTask->isFinished());
    EXPECT_TRUE(alerts().empty());

    // Another item of the same playlist finds the same input, which is Live now.
    publish({SwitcherInputSetting::primaryID, input}, true, input);
    // Index 0 instead of 2 changes the item but not the source, so the take meets an input that is
    // Live already. It is refused with an alert, Preview is still cleared, and the list keeps its
    // one input.
    item.itemIndex = 0;
    cue(item);
    state->switcherAuto();
    EXPECT_EQ(alerts(), (Alerts{{"Already on Program", "Show is the Live input."}}));
    EXPECT_EQ(services->calls().back(), "clearMediaPreview()");
    EXPECT_EQ(state->settings().switcherInputs().size(), 1u);
}

// Same path as a cut up to the loaded cue; the difference is the last step, where no switcherCut
// is recorded.
TEST_F(MediaSwitcherTakeTest, AutoPutsTheInputOnPreviewAndRunsTheTransition) {
    withInputOne();
    cue(movieCue(Uuid::random(), "Clip"), 3.0);
    state->switcherAuto();
    previewCleared();
    const Uuid input = lastStoredInput();
    publish({SwitcherInputSetting::primaryID, input}, true);
    services->clearCalls();
    clock.advance(0.02);
    services->mediaCueCompletion(true);
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"switcherMediaCue(" + input.toString() + ", 0, 3, false, 2)",
                                                           "switcherPreview(" + input.toString() + ")"}))
        << "the transition goes to the switcher device itself";
}

// Two failures end in the same alert: no switcher turns up in time, or the cue reports that it
// could not load. The second is told at once, without using up the 4 seconds.
TEST_F(MediaSwitcherTakeTest, AnInputThatIsNotReadyInTimeIsExplained) {
    withInputOne();
    struct Case {
        const char* name;
        bool engine;
        bool cueLoads;
    };
    for (const Case& c : {Case{"no switcher device: 4 s", false, true}, Case{"cue not loaded", true, false}}) {
        SCOPED_TRACE(c.name);
        // Clears the previous round's alert, which would otherwise be counted in this one.
        state->alertsModel.alerts.set({});
        services->switcherDevice = nullptr;
        state->refreshSwitcherFromSettings();
        cue(movieCue(Uuid::random(), "Clip"), 1.0);
        state->switcherCut();
        previewCleared();
        const Uuid input = lastStoredInput();
        if (c.engine) {
            publish({SwitcherInputSetting::primaryID, input}, true);
            clock.advance(0.02);
            services->mediaCueCompletion(c.cueLoads);
        } else {
            // 3.98 seconds is just inside the limit. The further 0.06 makes 4.04, past it, so the
            // alert must appear between the two.
            clock.advance(3.98);
            EXPECT_TRUE(alerts().empty()) << "still within 4 s";
            clock.advance(0.06);
        }
        EXPECT_EQ(alerts(), (Alerts{{"Clip isn't ready yet", "It is in the inputs. Cut to it when its tile shows a picture."}}));
        EXPECT_TRUE(state->mediaTakeTask->isFinished());
        // The calls are not cleared between rounds, so the zero covers both: an input that is not
        // ready is never put on Preview.
        EXPECT_EQ(services->count("switcherPreview"), 0u);
        // Removes the round's input, so the next one again starts with input 1 alone.
        state->removeSwitcherInput(input);
    }
}

// Removing the input is the operator's own act and no failure, so it ends the task without an
// alert.
TEST_F(MediaSwitcherTakeTest, AnInputThatDisappearsEndsTheWaitSilently) {
    withInputOne();
    cue(movieCue(Uuid::random(), "Clip"));
    state->switcherCut();
    previewCleared();
    state->removeSwitcherInput(lastStoredInput());
    clock.advance(0.02);
    EXPECT_TRUE(state->mediaTakeTask->isFinished());
    // Runs past the 4 second limit to show that no timeout is left over to raise the alert later.
    clock.advance(5);
    EXPECT_TRUE(alerts().empty());
}

// With no input 1 stored, the media becomes input 1 and is Live straight away, so there is nothing
// to switch to. What remains is to cue it, and only if it has to start somewhere other than the
// beginning.
TEST_F(MediaSwitcherTakeTest, WithoutInputOneTheMediaGoesLiveAsInputOneAndIsCuedOnlyWhenItMustBe) {
    struct Case {
        const char* name;
        bool picture;
        double position;
        bool cues;
    };
    // 0.04 seconds counts as the start and needs no cue, while 0.5 does. A picture has no position
    // to keep, so the same 0.5 asks for nothing.
    const Case cases[] = {
        {"movie from the start", false, 0.04, false},
        {"movie further in", false, 0.5, true},
        {"single picture", true, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each take stores an input 1, so a model used twice would go down the other path the
        // second time. The fakes are new as well, so their counts start at 0.
        auto model = test::makeState();
        model->scheduler = &clock;
        model->monotonicNow = [this] { return clock.now(); };
        auto engines = std::make_shared<FakeServices>();
        model->services.forceSet(engines);
        model->settings().inputsStartInPreview.set(false);
        MediaCue clip = movieCue(Uuid::random(), "Clip");
        clip.isImage = c.picture;
        model->mediaPreviewCue.set(clip);
        ClocksSnapshot next = model->clocks.snapshot();
        next.mediaPreviewPosition = c.position;
        model->clocks.apply(next);

        model->switcherCut();
        model->mediaPreviewCue.set(std::nullopt);
        EXPECT_EQ(model->settings().selectedDeviceID(), mediaInputDeviceID(clip.assetID));
        // Already true before the engine has published anything: the model sets it itself.
        EXPECT_EQ(model->switcher().liveID, SwitcherInputSetting::primaryID);
        EXPECT_TRUE(log.contains("Media: Clip to Program as input 1"));
        EXPECT_TRUE(model->alertsModel.alerts().empty()) << "no Already on Program check";

        engines->switcherDevice = device.get();
        SwitcherState published = model->switcher();
        published.isClocked = true;
        published.inputs[0].hasSignal = true;
        model->switcher.set(published);
        clock.advance(0.02);
        EXPECT_EQ(engines->count("switcherMediaCue"), c.cues ? 1u : 0u);
        if (c.cues) {
            EXPECT_EQ(engines->calls().back(), "switcherMediaCue(" + SwitcherInputSetting::primaryID.toString() +
                                                   ", 0, 0.5, true, 2)");
            // A take that has asked for a cue stays open until the completion runs, even though no
            // switch follows it.
            EXPECT_FALSE(model->mediaTakeTask->isFinished()) << "until the engine answers";
            engines->mediaCueCompletion(false);  // whatever it answers
        }
        EXPECT_TRUE(model->mediaTakeTask->isFinished());
        EXPECT_EQ(engines->count("switcherCut"), 0u);
    }
}

TEST_F(MediaSwitcherTakeTest, ASecondTakeCallsOffTheFirst) {
    withInputOne();
    cue(movieCue(Uuid::random(), "First"));
    state->switcherCut();
    previewCleared();
    const Uuid first = lastStoredInput();
    // Holds on to the first task, because the second take replaces the one in state.
    const auto firstTake = state->mediaTakeTask;
    clock.advance(0.1);
    EXPECT_FALSE(firstTake->isFinished());

    cue(movieCue(Uuid::random(), "Second"));
    state->switcherCut();
    previewCleared();
    const Uuid second = lastStoredInput();
    EXPECT_NE(state->mediaTakeTask, firstTake);
    // Cancelling marks the task at once, but it finishes only when the clock next wakes it, which
    // is why the two are checked on either side of an advance.
    EXPECT_TRUE(firstTake->isCancelled());
    clock.advance(0.02);
    EXPECT_TRUE(firstTake->isFinished());

    // Both inputs now have a picture, so a first take still running could go ahead. Exactly one
    // cue shows that it does not.
    publish({SwitcherInputSetting::primaryID, first, second}, true);
    services->clearCalls();
    clock.advance(0.02);
    ASSERT_EQ(services->count("switcherMediaCue"), 1u);
    services->mediaCueCompletion(true);
    EXPECT_EQ(services->calls().back(), "switcherCut(" + second.toString() + ")");
    EXPECT_EQ(services->count("switcherPreview"), 1u) << "the first take never switches";
}

}  // namespace
}  // namespace velmorant
