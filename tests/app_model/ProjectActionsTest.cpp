/*
 * Drives the opening, saving and replacing of a show with scripted panels and prompts, and checks
 * the settings, alerts and project path that result. A test sets the answers first, then runs an
 * action on the model, then reads what the fixture recorded. Shows travel as real files in a
 * temporary folder, so reading and writing are covered too. A show that refers to media outside
 * the library pauses at importMediaFiles and goes on only when the test calls the completion and
 * drains the main executor. The last test leaves projects aside and covers the lookup of stream
 * keys.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "settings/ShowProject.h"
#include "streaming/StreamPreset.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Choice = ProjectModel::SaveChoice;

// Media used as an input is addressed by a mock device whose name is "media:" and the asset's id.
// The remapping tests compare against this form, so it has to match what the model writes.
CaptureDeviceID projectMediaDevice(const Uuid& id) { return {CaptureManufacturer::mock, "media:" + id.toString()}; }

SwitcherInputSetting switcherInput(const CaptureDeviceID& device, const std::string& name) {
    SwitcherInputSetting input;
    input.id = Uuid::random();
    input.deviceID = device;
    input.name = name;
    input.configuration = CaptureConfiguration::standard();
    return input;
}

// The id is not set here but comes with the new MediaAsset, so two calls for one file don't stand
// for the same asset; tests keep the value and reuse it.
MediaAsset asset(const std::filesystem::path& file) {
    MediaAsset a;
    a.name = file.stem().string();
    a.url = file;
    return a;
}

// A model whose panels and prompts are answered by members. The callbacks read those members when
// they are called, so a test can change an answer between two actions.
class ProjectActionsTest : public testing::Test {
protected:
    // Everything here is attached to the current model. A test that replaces the model has to call
    // this again, or the new one has no fake services, panels or prompts.
    void SetUp() override {
        state->services.forceSet(services);
        state->projectModel.chooseFileToOpen = [this](const std::string&) {
            ++openPanels;
            return openPanelAnswer;
        };
        state->projectModel.chooseFileToSave = [this](const std::string& name, const auto& folder, const std::string&) {
            // Name and folder are joined into one string; "-" stands for no folder proposed, as
            // for a show that was never saved.
            savePanelProposals.push_back(name + " in " + (folder ? folder->string() : "-"));
            return savePanelAnswer;
        };
        state->projectModel.askToSave = [this](const std::string& message, const std::string&) {
            prompts.push_back(message);
            return promptAnswer;
        };
    }

    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        for (const auto& alert : state->alertsModel.alerts()) titles.push_back(alert.title);
        return titles;
    }
    // Needs at least one alert: back() on an empty list is undefined.
    const OperatorAlert& lastAlert() const { return state->alertsModel.alerts().back(); }
    std::filesystem::path file(const std::string& name) const { return folder.path() / (name + ".velmorantproject"); }
    void writeShow(const std::string& name, const ShowProject& show) const { show.write(file(name)); }
    // Choosing an input is the smallest change that makes a clean show unsaved, and its presence
    // later tells whether the show was replaced.
    void giveInput() { state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::ndi, "Studio"}); }

    test::TemporaryFolder folder;
    std::unique_ptr<AppState> state = test::makeState();
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    // These lists are declared before the speech capture below, which is built on the first of
    // them and must not outlive it.
    std::vector<std::string> spoken, prompts, savePanelProposals;
    test::SpokenLines speaking{spoken};
    int openPanels = 0;
    // Left empty, both answers mean that the operator cancelled the panel.
    std::optional<std::filesystem::path> openPanelAnswer, savePanelAnswer;
    // Cancel by default, so an unexpected question stops the action and the test notices.
    Choice promptAnswer = Choice::cancel;
};

// Each entry point refuses on its own, from the first request down to finishOpening, because a
// stream or recording can begin between two of these steps.
TEST_F(ProjectActionsTest, projectActionsAreRefusedWhileStreamingOrRecording) {
    giveInput();  // an unsaved show: a prompt would be asked if the action went on
    // A readable file is needed so that the refusal, and not a failed read, is what stops the
    // opening.
    writeShow("Other", ShowProject());
    struct Case {
        std::function<void(AppState&)> makeBusy;
        std::string title;
    };
    const std::vector<Case> cases{
        {[](AppState& s) { s.stream.mutate([](StreamStatus& st) { st.state = StreamState::live(Date{}); }); },
         "End the stream first"},
        {[](AppState& s) { s.engine.mutate([](EngineStatus& st) { st.captureState = CaptureState::capturing(); }); },
         "Stop recording first"},
    };
    const std::vector<std::function<void(AppState&)>> actions{
        [](AppState& s) { s.requestOpenProject(); },
        [this](AppState& s) { s.requestOpenProject(file("Other")); },
        [](AppState& s) { s.chooseProjectToOpen(); },
        [this](AppState& s) { s.openProject(file("Other")); },
        [](AppState& s) { s.newProjectCommand(); },
        [](AppState& s) { s.newProject(); },
        [this](AppState& s) { s.finishOpening(ShowProject(), file("Other")); },
    };
    for (const auto& c : cases) {
        // Each case needs a model that isn't busy for the other reason; with the stream still
        // live, the recording case would report the stream.
        state = test::makeState();
        SetUp();
        giveInput();
        c.makeBusy(*state);
        for (const auto& action : actions) {
            spoken.clear();
            state->alertsModel.alerts.set({});  // a refusal already shown is not posted again
            action(*state);
            EXPECT_EQ(spoken, std::vector<std::string>{c.title + ". Opening or starting a project changes the inputs."});
            EXPECT_EQ(lastAlert().title, c.title);
            EXPECT_EQ(lastAlert().detail, "Opening or starting a project changes the inputs.");
        }
        // The counter and the prompts are never cleared in the loop, so this covers all actions of
        // the case: the refusal comes before any question or panel.
        EXPECT_EQ(openPanels, 0);
        EXPECT_TRUE(prompts.empty());
        EXPECT_TRUE(state->settings().selectedDeviceID());  // nothing changed
        EXPECT_FALSE(state->projectModel.projectURL());
    }
}

// Unsaved is decided by comparing content with the last saved show, not by a flag that a change
// sets. That is why going back to the old value makes the show clean again.
TEST_F(ProjectActionsTest, cleanNewShowIsNotUnsavedAndSavingMakesItSaved) {
    EXPECT_FALSE(state->showIsUnsaved());
    auto overlays = OverlaySetting::defaults();
    overlays[2].content = OverlayContent::title(TitleContent{});
    state->settings().overlays.set(overlays);
    EXPECT_TRUE(state->showIsUnsaved());  // overlay content counts

    test::LogCapture log;
    ASSERT_TRUE(state->writeProject(file("Show")));
    EXPECT_TRUE(log.contains("Project: saved Show.velmorantproject"));
    EXPECT_EQ(state->projectName(), "Show");
    EXPECT_FALSE(state->showIsUnsaved());  // although a new document has another date

    AudioMixerSettings mixer = state->settings().audioMixer();
    // From here on the device differs from the saved show, and it stays so until the end of the
    // test; the last check passes only because it is left out of the comparison.
    mixer.busA.deviceUID = "headphones";
    state->settings().audioMixer.set(mixer);
    EXPECT_FALSE(state->showIsUnsaved());  // a bus device is this machine's, not the show's
    mixer.busA.gainDB = -6;
    state->settings().audioMixer.set(mixer);
    EXPECT_TRUE(state->showIsUnsaved());
    mixer.busA.gainDB = 0;
    state->settings().audioMixer.set(mixer);
    EXPECT_FALSE(state->showIsUnsaved());  // changed back
}

// The show present at launch becomes the one to compare with, since the input chosen then is not
// the operator's work.
TEST_F(ProjectActionsTest, theShowTheApplicationStartedOnIsNotUnsavedUntilItChanges) {
    giveInput();
    ASSERT_TRUE(state->showIsUnsaved());
    state->markStartingShow();
    EXPECT_FALSE(state->showIsUnsaved()) << "the input the application chose at launch";
    state->settings().switcherTransitionKind.set(SwitcherTransitionKind::dip);
    EXPECT_TRUE(state->showIsUnsaved());
    state->settings().switcherTransitionKind.set(SwitcherTransitionKind::fade);
    EXPECT_FALSE(state->showIsUnsaved()) << "changed back";

    // If the question were asked, this answer would stop the new project and the input would still
    // be set below.
    promptAnswer = Choice::cancel;
    state->newProjectCommand();
    EXPECT_TRUE(prompts.empty()) << "nothing to save";
    EXPECT_FALSE(state->settings().selectedDeviceID());
    // The same input that counted as clean at launch is unsaved now, because the new project
    // dropped that comparison.
    giveInput();
    EXPECT_TRUE(state->showIsUnsaved()) << "a new show forgets the one the application started on";
}

// Goes through the prompt's answers in turn. The show may be replaced only after a save that
// succeeded or an explicit "don't save"; the input is the sign that it was kept.
TEST_F(ProjectActionsTest, savePromptDecidesWhetherTheShowIsReplaced) {
    writeShow("Other", ShowProject());
    giveInput();

    promptAnswer = Choice::cancel;
    state->requestOpenProject();
    EXPECT_EQ(prompts, std::vector<std::string>{"Save this show as a project before opening another?"});
    EXPECT_EQ(openPanels, 0);

    // Save Project… on a never-saved show: the save panel; cancelling it abandons the opening.
    promptAnswer = Choice::save;
    state->requestOpenProject(file("Other"));
    // A single proposal shows that the cancelled request above never reached the save panel.
    EXPECT_EQ(savePanelProposals, std::vector<std::string>{"Untitled Show in -"});
    EXPECT_TRUE(state->settings().selectedDeviceID());
    EXPECT_FALSE(state->projectModel.projectURL());

    // A failed write also abandons it.
    savePanelAnswer = folder.path() / "missing-folder" / "Show.velmorantproject";
    // The target's folder doesn't exist, so the write fails after the panel has given an answer.
    state->requestOpenProject(file("Other"));
    EXPECT_EQ(lastAlert().title, "Can't save the project");
    EXPECT_TRUE(state->settings().selectedDeviceID());

    // Saved, then opened.
    savePanelAnswer = file("Mine");
    // Both halves show here: Mine exists because the old show was written first, and the input is
    // gone because the empty show Other took its place.
    state->requestOpenProject(file("Other"));
    EXPECT_TRUE(std::filesystem::exists(file("Mine")));
    EXPECT_FALSE(state->settings().selectedDeviceID());
    EXPECT_EQ(state->projectModel.projectURL(), file("Other"));

    // Don't Save goes on to the panel; New Project asks with its own phrase.
    giveInput();
    promptAnswer = Choice::dontSave;
    state->newProjectCommand();
    EXPECT_EQ(prompts.back(), "Save this show as a project before starting a new one?");
    EXPECT_FALSE(state->settings().selectedDeviceID());
    EXPECT_FALSE(state->projectModel.projectURL());
    // Without a snapshot the next save or comparison starts from a clean show, not from the
    // project opened before.
    EXPECT_FALSE(state->projectModel.savedProjectSnapshot());
}

// Tells apart what belongs to the show and is cleared, such as the input, network source, switcher
// state and solo, from what stays, such as the fade time.
TEST_F(ProjectActionsTest, newProjectClearsTheShowAndTellsTheEngines) {
    giveInput();
    state->settings().switcherFadeSeconds.set(2);
    state->settings().networkSourceURL.set("https://example.invalid/live.m3u8");
    state->mediaModel.soloInputs.set({Uuid::random()});
    // Filled with values other than the defaults, so that the comparison with an empty
    // SwitcherState below proves a reset.
    state->switcher.set(SwitcherState{{}, Uuid::random(), std::nullopt, false, true, std::nullopt});
    ASSERT_TRUE(state->writeProject(file("Show")));
    test::LogCapture log;
    // Cleared after the save and the settings changes, so the counts below belong to newProject
    // alone.
    services->clearCalls();

    state->newProject();
    EXPECT_FALSE(state->settings().selectedDeviceID());
    EXPECT_EQ(state->settings().networkSourceURL(), "");
    EXPECT_EQ(state->settings().switcherFadeSeconds(), 2);
    EXPECT_EQ(state->switcher(), SwitcherState{});
    EXPECT_TRUE(state->mediaModel.soloInputs().empty());
    EXPECT_FALSE(state->projectModel.projectURL());
    EXPECT_TRUE(log.contains("Project: new (clean slate)"));
    // Exactly one call each: none would leave an engine on the old show, and more would restart it
    // needlessly.
    for (const char* call : {"restartMonitor", "syncOverlays", "audioMixerChanged", "setSolo", "streamConfigurationChanged"})
        EXPECT_EQ(services->count(call), 1u) << call;
}

TEST_F(ProjectActionsTest, unreadableAndNewerFilesChangeNothing) {
    giveInput();
    promptAnswer = Choice::dontSave;
    // The files fail in different ways: valid JSON with a number where the inputs belong, text
    // that isn't JSON, and a format version newer than this one reads. "Absent" in the loop below
    // was never written.
    test::writeText(file("Broken"), "{\"inputs\": 3}");
    test::writeText(file("Garbage"), "not json");
    test::writeText(file("Next"), R"({"formatVersion": 2, "appVersion": "2.0"})");
    for (const char* name : {"Broken", "Garbage", "Next", "Absent"}) {
        state->openProject(file(name));
        EXPECT_EQ(lastAlert().title, std::string("Can't open ") + name);
        EXPECT_EQ(lastAlert().severity, OperatorAlert::Severity::warning);
        // The file is judged before anything is applied, so the input and the missing project path
        // stay as they were after every failure.
        EXPECT_TRUE(state->settings().selectedDeviceID());
        EXPECT_FALSE(state->projectModel.projectURL());
    }
    // Opened once more because the last alert of the loop belongs to "Absent".
    state->openProject(file("Next"));
    EXPECT_EQ(lastAlert().detail, "It was saved by a newer Velmorant Vazaro (2.0). Update to open it.");
    EXPECT_TRUE(std::filesystem::exists(file("Broken")));  // nothing stored is touched
}

TEST_F(ProjectActionsTest, openingAppliesTheShowLogsItAndWarnsOfMissingMediaInputs) {
    // None of these ids is in the library, and the show lists no files for them, so there is
    // nothing to import and the opening finishes at once.
    const Uuid gone1 = Uuid::random(), gone2 = Uuid::random(), goneOverlay = Uuid::random();
    ShowProject show;
    show.inputOne = projectMediaDevice(gone1);
    show.inputs = {switcherInput(projectMediaDevice(gone2), "Outro"),
                   switcherInput({CaptureManufacturer::mock, "media:not-a-uuid"}, "Broken ref")};
    show.overlays[0].content = OverlayContent::media(goneOverlay);
    show.networkSourceURL = "https://example.invalid/live.m3u8";
    writeShow("Gala", show);

    test::LogCapture log;
    services->clearCalls();
    state->openProject(file("Gala"));
    // Three inputs are the primary one and the two in the list.
    EXPECT_TRUE(log.contains("Project: opened Gala.velmorantproject (3 inputs)"));
    // The show's stream preset and extra destinations reach the streams.
    EXPECT_EQ(services->count("streamConfigurationChanged"), 1u);
    EXPECT_EQ(state->settings().selectedDeviceID(), projectMediaDevice(gone1));
    EXPECT_EQ(state->settings().networkSourceURL(), "https://example.invalid/live.m3u8");
    EXPECT_EQ(state->projectModel.projectURL(), file("Gala"));
    EXPECT_FALSE(state->showIsUnsaved());
    // The warning doesn't stop the opening: the show is applied and clean. The unnamed primary
    // input is called "Input 1", the other by its own name.
    EXPECT_EQ(lastAlert().title, "2 Media inputs are missing");
    EXPECT_EQ(lastAlert().detail, "Input 1, Outro: the file is no longer where the project found it. Locate it in Media.");

    // One missing, named: the primary's own name; a missing overlay medium posts nothing.
    show.inputOneName = "Opener";
    show.inputs.clear();
    writeShow("Small", show);
    state->openProject(file("Small"));
    EXPECT_EQ(lastAlert().title, "A Media input is missing");
    EXPECT_EQ(lastAlert().detail, "Opener: the file is no longer where the project found it. Locate it in Media.");

    // Now only the overlay refers to missing media, so the number of alerts must not change.
    show.inputOne.reset();
    writeShow("OverlayOnly", show);
    const size_t alerts = state->alertsModel.alerts().size();
    state->openProject(file("OverlayOnly"));
    EXPECT_EQ(state->alertsModel.alerts().size(), alerts);
}

// Media ids differ from one machine to the next, so a show also carries file paths. A path already
// in the library is mapped to the asset there; any other is imported first, and then each use of
// the old id is replaced.
TEST_F(ProjectActionsTest, mediaOutsideTheLibraryIsImportedOnceThenRemapped) {
    const auto movie = folder.path() / "clip.mov";
    test::writeText(movie, "movie");
    const auto known = folder.path() / "known.png";
    test::writeText(known, "png");
    MediaAsset knownAsset = asset(known);
    state->mediaModel.mediaDocument.forceSet(MediaDocument{{knownAsset}});

    const Uuid oldMovie = Uuid::random(), oldKnown = Uuid::random();
    ShowProject show;
    // The same old id is used by the primary input and by an overlay, yet its file may be imported
    // only once.
    show.inputOne = projectMediaDevice(oldMovie);
    show.inputs = {switcherInput(projectMediaDevice(oldKnown), "Still")};
    show.overlays[1].content = OverlayContent::media(oldMovie);
    show.mediaFiles = {{oldMovie.toString(), movie.string()},
                       // through a link to the same folder: the same file
                       {oldKnown.toString(), (folder.path() / "." / "known.png").string()}};
    writeShow("Imported", show);

    std::vector<std::vector<std::filesystem::path>> imports;
    std::function<void(std::vector<MediaAsset>)> finishImport;
    // Keeps the completion instead of calling it, so the test decides when the import ends and
    // what happens before that.
    state->importMediaFiles = [&](std::vector<std::filesystem::path> files, auto completion) {
        imports.push_back(files);
        finishImport = completion;
    };
    state->openProject(file("Imported"));
    ASSERT_EQ(imports.size(), 1u);
    // Only the movie is handed over; the picture was recognised as known.
    EXPECT_EQ(imports[0], std::vector<std::filesystem::path>{movie});
    EXPECT_FALSE(state->projectModel.projectURL());  // waits for the import

    // The import ends while recording has started: the opened document is dropped.
    MediaAsset movieAsset = asset(movie);
    // The library gets the movie even though the opening is dropped below; the second opening
    // relies on this.
    state->mediaModel.mediaDocument.forceSet(MediaDocument{{knownAsset, movieAsset}});
    state->engine.mutate([](EngineStatus& st) { st.captureState = CaptureState::starting(); });
    finishImport({movieAsset});
    // The completion's work is done on the main executor, so nothing has been decided until it is
    // drained.
    test::mainExecutor().drain();
    EXPECT_EQ(lastAlert().title, "Stop recording first");
    EXPECT_FALSE(state->projectModel.projectURL());

    state->engine.mutate([](EngineStatus& st) { st.captureState = CaptureState::idle(); });
    state->openProject(file("Imported"));
    ASSERT_EQ(imports.size(), 1u);  // now in the library: nothing more to import
    // Each use now carries the library's own id: the primary input and the overlay the movie's,
    // the listed input the picture's.
    EXPECT_EQ(state->settings().selectedDeviceID(), projectMediaDevice(movieAsset.id));
    EXPECT_EQ(state->settings().switcherInputs()[0].deviceID, projectMediaDevice(knownAsset.id));
    EXPECT_EQ(state->settings().overlays()[1].content, OverlayContent::media(movieAsset.id));
}

// Checks that the remapping uses the assets given to the completion, because the library document
// may still lack them.
TEST_F(ProjectActionsTest, importCompletionRemapsAndFinishesOpening) {
    const auto movie = folder.path() / "clip.mov";
    test::writeText(movie, "movie");
    const Uuid oldMovie = Uuid::random();
    ShowProject show;
    show.inputs = {switcherInput(projectMediaDevice(oldMovie), "Clip")};
    show.mediaFiles = {{oldMovie.toString(), movie.string()}};
    writeShow("Later", show);

    std::function<void(std::vector<MediaAsset>)> finishImport;
    state->importMediaFiles = [&](auto, auto completion) { finishImport = completion; };
    state->openProject(file("Later"));
    ASSERT_TRUE(finishImport);
    // The library reports the new asset before its document reaches the model.
    MediaAsset added = asset(movie);
    // The model's document is left without the movie here, so its id can come only from this
    // argument.
    finishImport({added});
    test::mainExecutor().drain();
    EXPECT_EQ(state->projectModel.projectURL(), file("Later"));
    EXPECT_EQ(state->settings().switcherInputs()[0].deviceID, projectMediaDevice(added.id));
    EXPECT_EQ(state->settings().switcherInputs()[0].name, "Clip");

    // A model gone before the import ends: nothing more happens.
    state->importMediaFiles = [&](auto, auto completion) { finishImport = completion; };
    state->settings().switcherInputs.set({});
    state->openProject(file("Later"));
    finishImport({added});
    // The completion has been called but its work not yet run, so the drain runs it without a
    // model; it must notice that and not touch the old one.
    state.reset();
    test::mainExecutor().drain();
}

// ---- Stream keys.

class FailingCredentialStore final : public CredentialStore {
public:
    void store(const std::string&, const std::string&) override { throw CredentialStoreError(9, "locked"); }
    // A failed lookup carries its reason and is different from a lookup that found nothing; the
    // test below depends on that difference.
    SecretLookup secret(const std::string&) const override { return SecretLookup::failed("the keyring is locked"); }
    void remove(const std::string&) override {}
};

// An empty key means "send without encryption", while no value means "don't start". A store that
// can't be read must give the second, or an SRT stream meant to be encrypted would go out in the
// open.
TEST_F(ProjectActionsTest, unreadableSecretStoreNeverPassesForAnUnencryptedStream) {
    StreamPreset srt;
    srt.destination = StreamDestinationKind::srt;
    srt.credentialID = "preset-srt";
    StreamPreset rtmp;
    rtmp.destination = StreamDestinationKind::customRTMP;
    rtmp.credentialID = "preset-rtmp";

    EXPECT_EQ(state->streamKey(srt), "");  // none stored: an unencrypted SRT stream
    // RTMP has no such keyless form here, so a key that isn't stored gives no value at once.
    EXPECT_EQ(state->streamKey(rtmp), std::nullopt);
    // The secret comes first and the id second.
    services->credentials.store("pass phrase", "preset-srt");
    EXPECT_EQ(state->streamKey(srt), "pass phrase");

    // Takes the place of the working store, which still holds the passphrase; the key that was
    // found a line above must now give no value.
    services->credentialStoreInstead = std::make_shared<FailingCredentialStore>();
    const size_t alerts = state->alertsModel.alerts().size();
    EXPECT_EQ(state->streamKey(srt), std::nullopt);
    EXPECT_EQ(state->streamKey(rtmp), std::nullopt);
    ASSERT_GT(state->alertsModel.alerts().size(), alerts);
    EXPECT_EQ(lastAlert().title, "Can't read the stream key");
    // The store's own reason must reach the operator, so it is searched for inside the longer
    // text.
    EXPECT_NE(lastAlert().detail.find("the keyring is locked"), std::string::npos);
}

}  // namespace
}  // namespace velmorant
