/*
 * Checks how a show is saved to a project file, read back, and moved into and out of the
 * application's settings. A ShowProject is built from the settings or from JSON, written and read
 * as a file, and applied to settings again; comparing whole documents shows what survives each
 * step. Audio devices and the network source are exceptions that apply does not carry over. The
 * last group covers launching: prepareLaunch reads two marks left in the defaults store by the
 * previous run, decides whether to clear or keep the show, and sets the marks anew for the current
 * run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "SettingsTestSupport.h"
#include "settings/AppSettings.h"
#include "settings/ShowProject.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using nlohmann::json;

// The parse result is dereferenced unchecked, so these texts have to be valid UUIDs.
const Uuid assetA = *Uuid::parse("0A000000-0000-4000-8000-00000000000A");
const Uuid assetB = *Uuid::parse("0B000000-0000-4000-8000-00000000000B");
const Uuid assetC = *Uuid::parse("0C000000-0000-4000-8000-00000000000C");

// A media file is addressed like a capture device: manufacturer mock, and "media:" plus the
// asset's id as the persistent ID. Listing and remapping media both depend on this form.
CaptureDeviceID mediaDevice(const Uuid& id) { return {CaptureManufacturer::mock, "media:" + id.toString()}; }

// The id is random, so two calls with equal arguments give inputs with different ids. Tests
// therefore compare against the input they stored and do not build it again.
SwitcherInputSetting switcherInput(const CaptureDeviceID& device, const std::string& name) {
    SwitcherInputSetting input;
    input.id = Uuid::random();
    input.deviceID = device;
    input.name = name;
    input.configuration = CaptureConfiguration::standard();
    return input;
}

// The name is the file name without folder and extension: "/media/a.mov" gives "a".
MediaAsset asset(const Uuid& id, const std::string& path) {
    MediaAsset a;
    a.id = id;
    a.name = std::filesystem::path(path).stem().string();
    a.url = path;
    return a;
}

class ShowProjectTest : public testing::Test {
protected:
    // Has to stay above settings: members are initialised in the order of declaration, and
    // settings is built from this pointer.
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings{store, test::testRun()};
    test::TemporaryFolder folder;
};

// ---- Reading and writing.

TEST_F(ShowProjectTest, emptyObjectReadsAsTheDefaultDocument) {
    // A document without a date gets the time of reading, so the result must lie between this
    // moment and the one after the read.
    const auto before = std::chrono::system_clock::now();
    ShowProject read = ShowProject::fromJson(json::object());
    EXPECT_EQ(read.formatVersion, 1);
    EXPECT_EQ(read.appVersion, "");
    EXPECT_GE(read.savedAt, before);
    EXPECT_LE(read.savedAt, std::chrono::system_clock::now());

    ShowProject expected;
    // The date and version are set to what was read, which leaves the comparison to cover the
    // other fields.
    expected.savedAt = read.savedAt;
    expected.appVersion = "";
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.overlays, OverlaySetting::defaults());
    // The rate is given as the length of a frame, 1001/60000 of a second, or about 59.94 frames
    // per second.
    EXPECT_EQ(read.inputOneConfiguration.format.frameRate, FrameRate(1001, 60000));
    EXPECT_EQ(read.programDelaySeconds, 30);
}

TEST_F(ShowProjectTest, optionalFieldsLeftOutWhenNoneAndKeysSorted) {
    ShowProject project;
    const auto file = folder.path() / "Show.velmorantproject";
    project.write(file);
    const std::string text = test::readText(file);
    // An optional without a value leaves its key out of the file; it is not written as null.
    for (const char* key : {"\"inputOne\"", "\"inputOneName\"", "\"outputFormat\"", "\"streamPresetID\""})
        EXPECT_EQ(text.find(key), std::string::npos) << key;

    const json written = json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), "alsoStreamToPresetIDs");
    EXPECT_EQ(keys.back(), "transitionSeconds");
    // Layout: indented, one member per line; the date in whole seconds, UTC.
    EXPECT_NE(text.find("\n  \"appVersion\""), std::string::npos);
    EXPECT_TRUE(Json::parseDate(written["savedAt"].get<std::string>()));

    ShowProject back = ShowProject::read(file);
    EXPECT_FALSE(back.inputOne || back.inputOneName || back.outputFormat || back.streamPresetID);
    ShowProject expected = project;
    // The file stores whole seconds, so the expected date loses its fraction too; otherwise the
    // documents would differ by less than a second.
    expected.savedAt = Json::truncatedToSeconds(project.savedAt);
    EXPECT_EQ(back, expected);
}

TEST_F(ShowProjectTest, fullDocumentSurvivesTheRoundTripAt2997And5994) {
    // 1001/30000 and 1001/60000 have no finite decimal form, so a rate that was rounded on its way
    // through the file would fail the comparison.
    for (FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        ShowProject project;
        project.inputOne = mediaDevice(assetA);
        // The two escaped bytes are the UTF-8 form of an accented e, which brings a character
        // outside ASCII into the round trip.
        project.inputOneName = "Camera \xC3\xA9";
        project.inputOneConfiguration.format.frameRate = rate;
        project.inputs = {switcherInput({CaptureManufacturer::ndi, "Studio"}, "NDI")};
        CaptureFormat format = CaptureConfiguration::standard().format;
        format.frameRate = rate;
        project.outputFormat = format;
        project.streamPresetID = assetB;
        project.alsoStreamToPresetIDs = {assetC};
        project.mediaFiles = {{assetA.toString(), "/media/a.mov"}};
        project.overlays[1].content = OverlayContent::media(assetA);
        project.transitionKind = SwitcherTransitionKind::wipe;
        project.programDelayEnabled = true;
        project.programDelaySeconds = 45.5;
        project.mixer.masterDB = -6;
        // Truncated before writing, so the document read back can be compared whole.
        project.savedAt = Json::truncatedToSeconds(project.savedAt);
        const auto file = folder.path() / "Full.velmorantproject";
        project.write(file);
        EXPECT_EQ(ShowProject::read(file), project);
    }
}

TEST_F(ShowProjectTest, wrongTypesAndMalformedValuesFailTheWholeDocument) {
    // Project files are read more strictly than stored settings: the text "30" is no number here,
    // and 1 or "true" is no boolean. Dates need the T and the Z and may not carry fractions of a
    // second. Apart from the first, each document has a single bad field.
    const std::vector<json> bad{
        json::array(),
        {{"formatVersion", "1"}},
        {{"formatVersion", 1.5}},
        {{"savedAt", "2025-03-01 18:30:05"}},
        {{"savedAt", "2025-03-01T18:30:05.250Z"}},
        {{"savedAt", 12}},
        {{"inputOneRecordsForReplay", 1}},
        {{"programDelayEnabled", "true"}},
        {{"programDelaySeconds", "30"}},
        {{"transitionKind", "spin"}},
        {{"inputs", json::object()}},
        {{"inputs", json::array({json::object()})}},
        {{"inputOne", {{"manufacturer", "nobody"}, {"persistentID", "x"}}}},
        {{"mediaFiles", {{"A", 3}}}},
        {{"streamPresetID", "not-a-uuid"}},
        {{"alsoStreamToPresetIDs", json::array({"nope"})}},
        {{"inputOneName", 5}},
    };
    // One bad field is enough to refuse the document; the reader does not fall back to a default
    // for it.
    for (const auto& document : bad) EXPECT_THROW(ShowProject::fromJson(document), JsonDecodeError) << document.dump();

    // Unknown keys are ignored; null optionals are none.
    ShowProject read = ShowProject::fromJson({{"somethingNew", {1, 2}}, {"inputOne", nullptr}, {"programDelaySeconds", 12}});
    EXPECT_FALSE(read.inputOne);
    // A whole number is accepted for a field that can also hold fractions such as 45.5.
    EXPECT_EQ(read.programDelaySeconds, 12);
}

TEST_F(ShowProjectTest, newerFormatIsRefusedWithTheSavingVersion) {
    const auto file = folder.path() / "Next.velmorantproject";
    // Format 2 is one above the 1 that a new document carries. The version text is there because
    // the error has to quote it.
    test::writeText(file, R"({"formatVersion": 2, "appVersion": "3.1"})");
    // Caught by hand, and not with EXPECT_THROW, because the message and the version inside the
    // error are checked as well.
    try {
        ShowProject::read(file);
        FAIL() << "a newer format must be refused";
    } catch (const ShowProjectError& error) {
        EXPECT_STREQ(error.what(), "It was saved by a newer Velmorant Vazaro (3.1). Update to open it.");
        EXPECT_EQ(error.appVersion(), "3.1");
    }
    // Refusal applies to higher formats: 1, 0 and -3 are read, and the number is kept as it stood
    // in the file.
    for (const char* version : {"1", "0", "-3"}) {
        test::writeText(file, std::string(R"({"formatVersion": )") + version + "}");
        EXPECT_EQ(ShowProject::read(file).formatVersion, std::stoll(version));
    }
}

TEST_F(ShowProjectTest, hostileFilesAreRefusedUnreadAndNeverReplaced) {
    // Too large: refused before it is read whole.
    const auto huge = folder.path() / "Huge.velmorantproject";
    {
        std::ofstream out(huge);
        out << "{}";
    }
    // Grows the file to one byte over the limit without writing that much data, so the size alone
    // is under test.
    std::filesystem::resize_file(huge, ShowProject::maximumFileBytes + 1);
    EXPECT_THROW(ShowProject::read(huge), JsonDecodeError);

    // Not a regular file: a pipe would hold the reader forever, a folder is no document.
    const auto pipe = folder.path() / "Pipe.velmorantproject";
    // Mode 0600 lets this user open the pipe, so permissions are not what makes the read fail.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(ShowProject::read(pipe), JsonDecodeError);
    std::filesystem::create_directory(folder.path() / "Folder.velmorantproject");
    EXPECT_THROW(ShowProject::read(folder.path() / "Folder.velmorantproject"), JsonDecodeError);
    EXPECT_THROW(ShowProject::read(folder.path() / "Missing.velmorantproject"), JsonDecodeError);

    // Deep nesting neither overflows the reader nor passes for a document.
    const auto deep = folder.path() / "Deep.velmorantproject";
    // The brackets balance, so this is well-formed JSON, 200000 levels deep. The nesting sits
    // under an unknown key and under "inputs", so both a skipped value and a used one are covered.
    test::writeText(deep, "{\"unknown\": " + std::string(200000, '[') + std::string(200000, ']') + ", \"inputs\": " +
                              std::string(200000, '[') + std::string(200000, ']') + "}");
    EXPECT_THROW(ShowProject::read(deep), JsonDecodeError);

    // A failed write keeps the stored document.
    const auto kept = folder.path() / "Kept.velmorantproject";
    test::writeText(kept, "{\"networkSourceURL\": \"https://old\"}");
    const auto blocker = folder.path() / "Kept.velmorantproject.tmp";
    std::filesystem::create_directory(blocker);  // the temporary cannot be made
    // The write goes to the ".tmp" name first. As that step fails, the caller gets the exception
    // and the document under the real name is untouched.
    EXPECT_THROW(ShowProject().write(kept), std::filesystem::filesystem_error);
    EXPECT_EQ(test::readText(kept), "{\"networkSourceURL\": \"https://old\"}");
}

// ---- Building from and applying to the settings.

TEST_F(ShowProjectTest, busOutputDevicesNeverLeaveThisMachine) {
    // Both buses get a device, so there is something in the settings that could leak into the
    // file.
    AudioMixerSettings mixer;
    mixer.masterDB = -3;
    mixer.busA = {-10, true, "headphones"};
    mixer.busB = {2, false, "hall"};
    settings.audioMixer.set(mixer);
    const auto file = folder.path() / "Mixer.velmorantproject";
    ShowProject(settings, {}).write(file);
    // Searches the raw text and not a single field, so a device name would be found under whatever
    // key it was written.
    const std::string text = test::readText(file);
    EXPECT_EQ(text.find("headphones"), std::string::npos);
    EXPECT_EQ(text.find("hall"), std::string::npos);

    // Another machine's show: its levels and mutes, this machine's devices.
    ShowProject other = ShowProject::read(file);
    other.mixer.masterDB = -9;
    other.mixer.busA = {-20, false, "their-device"};
    other.mixer.busB = {0, true, std::nullopt};
    // Levels and mutes come from the document, devices from the settings. Bus A ends at -20 with
    // "headphones" and not "their-device"; the missing device of bus B does not erase "hall".
    other.apply(settings);
    EXPECT_EQ(settings.audioMixer().masterDB, -9);
    EXPECT_EQ(settings.audioMixer().busA, (AudioBusOutput{-20, false, "headphones"}));
    EXPECT_EQ(settings.audioMixer().busB, (AudioBusOutput{0, true, "hall"}));
}

TEST_F(ShowProjectTest, applyingStoresExactlyFourOverlaySlots) {
    ShowProject project;
    // Only slot 2 has a place among the four slots. Slot 7 lies outside them and is dropped when
    // the show is applied.
    OverlaySetting two{2, OverlayContent::media(assetA), false};
    OverlaySetting seven{7, OverlayContent::media(assetB), true};
    project.overlays = {two, seven};
    project.apply(settings);
    // Ends the test on a wrong size, since the indexes below reach up to 3.
    ASSERT_EQ(settings.overlays().size(), 4u);
    // An overlay is placed by its number and not by its position in the list: number 2 was first
    // in the document and lands at index 1.
    EXPECT_EQ(settings.overlays()[1], two);
    // Slots the document does not mention are filled with empty overlays that fade, numbered by
    // index plus one.
    for (int slot : {0, 2, 3}) {
        EXPECT_EQ(settings.overlays()[slot].number, slot + 1);
        EXPECT_FALSE(settings.overlays()[slot].content);
        EXPECT_TRUE(settings.overlays()[slot].fades);
    }
}

TEST_F(ShowProjectTest, applyingAndBuildingAgainGivesTheSameShow) {
    ShowProject project;
    project.inputOne = CaptureDeviceID{CaptureManufacturer::ndi, "Studio"};
    project.inputOneName = "Wide";
    project.inputs = {switcherInput(mediaDevice(assetA), "Intro")};
    project.transitionSeconds = 1.5;
    project.fadeToBlackSeconds = 2;
    project.overlayFadeSeconds = 0.25;
    project.programDelayEnabled = true;
    project.streamPresetID = assetC;
    // Set although apply leaves it out, to show that the setting stays empty.
    project.networkSourceURL = "https://not-applied";
    project.apply(settings);
    EXPECT_EQ(settings.networkSourceURL(), "");  // the network source goes through its own check

    ShowProject rebuilt(settings, {});
    // The date is the time of building, and the network source never reached the settings. Both
    // are copied over so that the comparison covers what apply did carry.
    rebuilt.savedAt = project.savedAt;
    rebuilt.networkSourceURL = project.networkSourceURL;
    EXPECT_EQ(rebuilt, project);

    // Building twice differs only in the date; a settings change alters the document.
    ShowProject again(settings, {});
    again.savedAt = rebuilt.savedAt;
    again.networkSourceURL = project.networkSourceURL;
    EXPECT_EQ(again, rebuilt);
    // A document is a copy of the settings at the time it is built, so the new value shows in one
    // built afterwards.
    settings.fadeToBlackSeconds.set(3);
    EXPECT_EQ(ShowProject(settings, {}).fadeToBlackSeconds, 3);
}

TEST_F(ShowProjectTest, mediaFilesListOnlyKnownAssetsOfInputsAndOverlays) {
    // Asset C is left out of the map on purpose; the first switcher input below refers to it.
    const std::map<Uuid, MediaAsset> assets{{assetA, asset(assetA, "/media/a.mov")},
                                            {assetB, asset(assetB, "/media/b.png")}};
    settings.selectedDeviceID.set(mediaDevice(assetA));
    // None of these three adds a file: the first names an asset missing from the map, the second
    // has no valid id after "media:", and the third is not a media device.
    settings.switcherInputs.set({switcherInput(mediaDevice(assetC), "Unknown asset"),
                                 switcherInput({CaptureManufacturer::mock, "media:not-a-uuid"}, "Broken"),
                                 switcherInput({CaptureManufacturer::ndi, "Studio"}, "NDI")});
    auto overlays = OverlaySetting::defaults();
    // B is used by an overlay alone, while A is used by input one and by the third overlay and
    // still gets one entry. The title overlay adds none.
    overlays[0].content = OverlayContent::media(assetB);
    overlays[1].content = OverlayContent::title(TitleContent{});
    overlays[2].content = OverlayContent::media(assetA);
    settings.overlays.set(overlays);

    const ShowProject project(settings, assets);
    const std::map<std::string, std::string> expected{{assetA.toString(), "/media/a.mov"},
                                                      {assetB.toString(), "/media/b.png"}};
    EXPECT_EQ(project.mediaFiles, expected);
}

TEST_F(ShowProjectTest, remappingRewritesMediaReferencesOnly) {
    ShowProject project;
    project.inputOne = mediaDevice(assetA);
    // The second input has a "media:" ID but another manufacturer, to show that media is
    // recognised by the ID and not by the manufacturer.
    project.inputs = {switcherInput({CaptureManufacturer::ndi, "Studio"}, "NDI"),
                      switcherInput({CaptureManufacturer::aja, "media:" + assetA.toString()}, "Clip")};
    project.overlays[3].content = OverlayContent::media(assetA);
    project.overlays[0].content = OverlayContent::title(TitleContent{});
    project.mediaFiles = {{assetA.toString(), "/media/a.mov"}};

    ShowProject same = project;
    // With an empty map nothing is rewritten, not even the manufacturer of the second input.
    same.remapMedia({});
    EXPECT_EQ(same, project);

    ShowProject moved = project;
    // Maps A to B: references in input one, the switcher inputs and the overlays follow, while
    // names and titles stay.
    moved.remapMedia({{assetA, assetB}});
    EXPECT_EQ(moved.inputOne, mediaDevice(assetB));
    EXPECT_EQ(moved.inputs[0], project.inputs[0]);
    EXPECT_EQ(moved.inputs[1].deviceID, mediaDevice(assetB));  // manufacturer becomes mock
    EXPECT_EQ(moved.inputs[1].name, "Clip");
    EXPECT_EQ(moved.overlays[3].content, OverlayContent::media(assetB));
    EXPECT_EQ(moved.overlays[0], project.overlays[0]);
    // The file list keeps its old key: it still names the path under A after the references have
    // moved to B.
    EXPECT_EQ(moved.mediaFiles, project.mediaFiles);
}

// ---- Crash flag and clean launch.

class CleanLaunchTest : public ShowProjectTest {
protected:
    // Fills settings that a clean launch clears together with some it must keep, such as fades,
    // delay and stream preset. It takes the settings as a parameter because the tests build their
    // own on a separate store.
    void setUpShow(AppSettings& show) {
        show.selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::ndi, "Studio"});
        show.switcherInputs.set({switcherInput(mediaDevice(assetA), "Intro")});
        show.switcherPrimaryName.set("Wide");
        show.networkSourceURL.set("https://example.invalid/live.m3u8");
        auto overlays = OverlaySetting::defaults();
        overlays[0].content = OverlayContent::media(assetA);
        show.overlays.set(overlays);
        AudioMixerSettings mixer;
        mixer.masterDB = -4;
        mixer.busA = {-12, true, "phones"};
        show.audioMixer.set(mixer);
        show.switcherFadeSeconds.set(2);
        show.fadeToBlackSeconds.set(3);
        show.programDelaySeconds.set(60);
        show.selectedStreamPresetID.set(assetC);
        show.segmentDurationSeconds.set(6);
    }
};

TEST_F(CleanLaunchTest, firstLaunchAndLaunchAfterNormalQuitClearTheShow) {
    // No flag stands for a first launch and false for a normal quit; both must lead to a cleared
    // show.
    for (std::optional<bool> flag : {std::optional<bool>{}, std::optional<bool>{false}}) {
        // prepareLaunch leaves the flag true, so each pass needs a new store; with a shared one
        // the second pass would not begin from its own flag.
        auto defaults = std::make_shared<InMemoryDefaultsStore>();
        if (flag) defaults->set(ShowProject::crashFlagKey, *flag);
        AppSettings show(defaults, test::normalRun());
        setUpShow(show);
        EXPECT_FALSE(ShowProject::prepareLaunch(show, *defaults));
        EXPECT_FALSE(ShowProject::previousRunEndedUncleanly());
        // The flag is true from here on. A process that dies without resetting it leaves true
        // behind, which the next launch reads as an unclean end.
        EXPECT_EQ(defaults->object(ShowProject::crashFlagKey), json(true));
        EXPECT_FALSE(show.selectedDeviceID());
        EXPECT_TRUE(show.switcherInputs().empty());
        EXPECT_FALSE(show.switcherPrimaryName());
        EXPECT_EQ(show.networkSourceURL(), "");
        EXPECT_EQ(show.overlays(), OverlaySetting::defaults());
        // Levels back to 0 dB unmuted; the devices stay.
        EXPECT_EQ(show.audioMixer().masterDB, 0);
        // Level and mute are reset from -12 and muted, but the output device belongs to the
        // machine and stays.
        EXPECT_EQ(show.audioMixer().busA, (AudioBusOutput{0, false, "phones"}));
        // What is not part of the clean show survives.
        EXPECT_EQ(show.switcherFadeSeconds(), 2);
        EXPECT_EQ(show.fadeToBlackSeconds(), 3);
        EXPECT_EQ(show.programDelaySeconds(), 60);
        EXPECT_EQ(show.selectedStreamPresetID(), assetC);
        EXPECT_EQ(show.segmentDurationSeconds(), 6);
        // And the clean show is written through: a new settings object reads it.
        AppSettings reread(defaults, test::normalRun());
        EXPECT_TRUE(reread.switcherInputs().empty());
    }
}

TEST_F(CleanLaunchTest, launchesAfterACrashKeepEverySetting) {
    auto defaults = std::make_shared<InMemoryDefaultsStore>();
    defaults->set(ShowProject::crashFlagKey, true);
    AppSettings show(defaults, test::normalRun());
    setUpShow(show);
    // Taken before the first launch, as the measure for both passes.
    const ShowProject before(show, {});
    for (int launch = 0; launch < 2; ++launch) {  // two unclean launches in a row
        // True means that there is a show to announce as kept. The call leaves the flag true, so
        // the second pass starts in the same state as the first.
        EXPECT_TRUE(ShowProject::prepareLaunch(show, *defaults));
        EXPECT_TRUE(ShowProject::previousRunEndedUncleanly());
        ShowProject after(show, {});
        // Each document carries the time it was built, so the date is copied before comparing.
        after.savedAt = before.savedAt;
        EXPECT_EQ(after, before);
    }

    // Without inputs: nothing to announce, and still nothing is changed.
    show.selectedDeviceID.set(std::nullopt);
    show.switcherInputs.set({});
    // False does not mean that the show was cleared: the flag is still true, and the network
    // source and the overlay below are unchanged.
    EXPECT_FALSE(ShowProject::prepareLaunch(show, *defaults));
    EXPECT_EQ(show.networkSourceURL(), "https://example.invalid/live.m3u8");
    EXPECT_TRUE(show.overlays()[0].content);
}

TEST_F(CleanLaunchTest, aRunThatEndedBeforeItsLaunchSettledIsToldApart) {
    struct Row {
        // An empty optional means that the key is missing from the store, which is a different
        // case from a stored false.
        std::optional<bool> running, settled;
        bool endedUncleanly, endedDuringLaunch;
    };
    // An end during launch needs running true and settled stored as false. A missing settled mark
    // counts as a crash, but not as one during launch; with running false, the settled mark does
    // not matter.
    const std::vector<Row> rows{
        {std::nullopt, std::nullopt, false, false},  // first launch
        {false, true, false, false},                 // normal quit
        {false, false, false, false},                // normal quit while starting: no crash
        {true, std::nullopt, true, false},           // crash after a build that kept no mark
        {true, true, true, false},                   // crash mid-show
        {true, false, true, true},                   // crash while starting
    };
    for (const Row& row : rows) {
        auto defaults = std::make_shared<InMemoryDefaultsStore>();
        if (row.running) defaults->set(ShowProject::crashFlagKey, *row.running);
        if (row.settled) defaults->set(ShowProject::launchSettledKey, *row.settled);
        AppSettings show(defaults, test::normalRun());
        // Must come before the two queries: they take no store and report what this call found
        // before it overwrote the marks.
        ShowProject::prepareLaunch(show, *defaults);
        EXPECT_EQ(ShowProject::previousRunEndedUncleanly(), row.endedUncleanly);
        EXPECT_EQ(ShowProject::previousRunEndedDuringLaunch(), row.endedDuringLaunch);
        // Whatever the row held, the new run starts as running and not settled. If it died now,
        // the next launch would see the last row.
        EXPECT_EQ(defaults->object(ShowProject::crashFlagKey), json(true));
        EXPECT_EQ(defaults->object(ShowProject::launchSettledKey), json(false));
        // Once the launch is marked as settled, a crash would be read as the fifth row, one in the
        // middle of a show.
        ShowProject::markLaunchSettled(*defaults);
        EXPECT_EQ(defaults->object(ShowProject::launchSettledKey), json(true));
    }
}

}  // namespace
}  // namespace velmorant
