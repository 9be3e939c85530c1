// The switcher service on its own: switchers made from the settings, the running one held and
// let go (only its reports are told), an adopted switcher and inputs added while it runs, the
// media inputs' cue with its time limit, Preview pictures at 59.94 and 29.97, and a shutdown that
// ends what is on its way. Real switchers over pattern cameras and media devices over movies
// made by ffmpeg; the main thread and the time limits are driven by hand.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/MainExecutor.h"
#include "base/MainScheduler.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/MockCaptureDevice.h"
#include "capture/VideoFrameStore.h"
#include "media/MediaInputDevice.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "program/Switcher.h"
#include "program/SwitcherInputSetting.h"
#include "support/TestSupport.h"
#include "switcherservice/SwitcherService.h"
#include "switcherservice/SwitcherSettings.h"
#include "switcherservice/support/SwitcherTestSources.h"

namespace velmorant {
namespace {

struct FixedSettings final : SwitcherSettings {
    bool startInPreview = true;
    std::vector<SwitcherInputSetting> inputs;
    std::optional<CaptureDeviceID> selected;
    CaptureConfiguration configuration;
    std::optional<std::string> primaryName;
    MediaInputOptionsMap mediaOptions;
    SwitcherState shown;
    std::optional<Uuid> recorded;
    AudioMixerSettings mixer;
    Signal<> recordedChanges, mixerChanges;

    bool inputsStartInPreview() const override { return startInPreview; }
    std::vector<SwitcherInputSetting> switcherInputs() const override { return inputs; }
    std::optional<CaptureDeviceID> selectedDeviceID() const override { return selected; }
    CaptureConfiguration captureConfiguration() const override { return configuration; }
    std::optional<std::string> switcherPrimaryName() const override { return primaryName; }
    std::string runningDeviceName() const override { return "Running device"; }
    SwitcherAudioSetting switcherPrimaryAudio() const override { return {}; }
    std::optional<CaptureFormat> switcherOutputFormat() const override { return std::nullopt; }
    bool recordInputs() const override { return false; }
    std::optional<Uuid> recordedInputID() const override { return recorded; }
    AudioMixerSettings audioMixer() const override { return mixer; }
    MediaInputOptionsMap mediaInputOptions() const override { return mediaOptions; }
    std::set<Uuid> soloInputs() const override { return {}; }
    SwitcherState shownSwitcher() const override { return shown; }
    Connection connectRecordedInput(std::function<void()> changed) override {
        return recordedChanges.connect(std::move(changed));
    }
    Connection connectAudioMixer(std::function<void()> changed) override { return mixerChanges.connect(std::move(changed)); }
};

/// The smallest progressive pattern picture at `rate`.
CaptureConfiguration configurationAt(const MockCaptureDevice& camera, FrameRate rate) {
    CaptureConfiguration configuration;
    configuration.autoDetectFormat = false;
    std::optional<CaptureFormat> chosen;
    for (const auto& format : camera.supportedFormats(configuration.connection))
        if (format.frameRate == rate && format.scanMode == ScanMode::progressive && (!chosen || format.height < chosen->height))
            chosen = format;
    EXPECT_TRUE(chosen);
    if (chosen) configuration.format = *chosen;
    return configuration;
}

class SwitcherServiceTest : public ::testing::Test {
protected:
    SwitcherServiceTest() {
        listed->set({camera, second});
        deviceList.refresh();
        executor.drain();
        settings.selected = camera->info().id;
        settings.configuration = configurationAt(*camera, FrameRate(1001, 30000));
        SwitcherService::Environment environment;
        environment.mainExecutor = &executor;
        environment.scheduler = &scheduler;
        environment.previewOutput = preview;
        environment.programBus = bus;
        environment.programClock = clock;
        environment.deviceList = [this] { return &deviceList; };
        environment.settings = &settings;
        service = SwitcherService::create(std::move(environment));
        service->setMediaSources(media);
        connections.add(service->connectState([this](const SwitcherState& state) { told.push_back(state); }));
        connections.add(service->connectAlert([this](const SwitcherAlert& alert) { alerts.push_back(alert); }));
        connections.add(service->connectMade([this](Switcher&) { ++made; }));
    }
    ~SwitcherServiceTest() override {
        service->shutdown();
        for (const auto& running : started) running->stop();
        clock->stop();
    }

    SwitcherInputSetting saved(std::string name, CaptureDeviceID device) {
        SwitcherInputSetting input;
        input.id = Uuid::random();
        input.deviceID = std::move(device);
        input.name = std::move(name);
        input.configuration = settings.configuration;
        return input;
    }
    SwitcherInputSetting savedMedia(std::string name, const std::filesystem::path& file) {
        MediaAsset& asset = media->assets[media->add(name, MediaKind::video).id];
        asset.url = file;
        asset.duration = 3;
        return saved(std::move(name), CaptureDeviceID{CaptureManufacturer::mock,
                                                      std::string(mediaInputPrefix) + asset.id.toString()});
    }
    /// A three-second movie at `rate` ("30000/1001").
    std::filesystem::path movieAt(const std::string& rate) {
        const auto movie = folder.path() / ("clip-" + rate.substr(0, rate.find('/')) + ".mp4");
        const std::string output = test::commandOutput(
            "ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=320x180:rate=" + rate +
            ":duration=3 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + movie.string() + "' 2>&1");
        EXPECT_TRUE(std::filesystem::exists(movie)) << output;
        return movie;
    }
    /// Shows `switcher`'s inputs as the operator's screens would.
    void showInputsOf(const Switcher& switcher, std::optional<Uuid> live, std::optional<Uuid> preview) {
        settings.shown = {};
        for (const auto& input : switcher.inputs()) {
            SwitcherInputState shown;
            shown.id = input->id;
            shown.name = input->name();
            shown.deviceID = input->device->info().id;
            settings.shown.inputs.push_back(shown);
        }
        settings.shown.liveID = live;
        settings.shown.previewID = preview;
    }
    /// Runs the main thread's work until `done`, for at most a minute.
    bool drainUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            executor.drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    static std::vector<std::string> namesOf(const Switcher& switcher) {
        std::vector<std::string> names;
        for (const auto& input : switcher.inputs()) names.push_back(input->name());
        return names;
    }

    test::TemporaryFolder folder;
    ManualExecutor executor;
    ManualScheduler scheduler;
    std::shared_ptr<test::ListedDevices> listed = std::make_shared<test::ListedDevices>();
    CaptureDeviceManager deviceList{{listed}, executor};
    std::shared_ptr<MockCaptureDevice> camera =
        std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(), CaptureFormat{}, 1);
    std::shared_ptr<MockCaptureDevice> second =
        std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(), CaptureFormat{}, 2);
    std::shared_ptr<test::FakeMediaSources> media = std::make_shared<test::FakeMediaSources>();
    std::shared_ptr<VideoFrameStore> preview = std::make_shared<VideoFrameStore>();
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    std::shared_ptr<ProgramClock> clock = ProgramClock::create(FrameRate(1001, 30000), std::make_shared<VideoFrameStore>());
    FixedSettings settings;
    std::shared_ptr<SwitcherService> service;
    std::vector<std::shared_ptr<Switcher>> started;
    std::vector<SwitcherState> told;
    std::vector<SwitcherAlert> alerts;
    int made = 0;
    ConnectionBag connections;
};

TEST_F(SwitcherServiceTest, OnlyTheHeldSwitcherIsToldAndADroppedOneIsNotHeardAgain) {
    const auto cam2 = saved("Cam 2", second->info().id);
    const auto away = saved("Away", CaptureDeviceID{CaptureManufacturer::mock, "unplugged"});
    settings.inputs = {cam2, away};
    settings.primaryName = "Stage";

    auto first = service->makeSwitcher(camera, settings.configuration);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(namesOf(*first), (std::vector<std::string>{"Stage", "Cam 2", "Away"}));
    EXPECT_EQ(first->inputs().back()->device->info().id.persistentID, "unplugged") << "a placeholder keeps its place";
    EXPECT_EQ(service->current(), nullptr) << "made, not held";
    EXPECT_FALSE(service->snapshot()->running);

    service->hold(first);
    EXPECT_TRUE(service->snapshot()->running);
    auto other = service->makeSwitcher(camera, settings.configuration);
    EXPECT_EQ(made, 2);
    executor.drain();
    told.clear();

    // A report of a switcher made but not held changes nothing; the held one's is told.
    ASSERT_EQ(first->state().previewID, SwitcherInputSetting::primaryID);
    other->setPreview(cam2.id);
    executor.drain();
    EXPECT_TRUE(told.empty());
    first->setPreview(cam2.id);
    executor.drain();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().previewID, cam2.id);
    EXPECT_EQ(service->snapshot()->state, told.back());

    // Once dropped, its late reports are not heard; the snapshot keeps what it last told.
    first->setPreview(SwitcherInputSetting::primaryID);
    service->drop();
    executor.drain();
    EXPECT_EQ(told.back().previewID, cam2.id);
    EXPECT_FALSE(service->snapshot()->running);
    EXPECT_EQ(service->snapshot()->state.previewID, cam2.id);
    EXPECT_EQ(service->current(), nullptr);
}

TEST_F(SwitcherServiceTest, AnAdoptedSwitcherIsToldAtOnceAndTakesInputsWhileItRuns) {
    auto fresh = service->newSwitcher();
    fresh->addInput(camera, settings.configuration, "Stage", SwitcherInputSetting::primaryID);
    const auto cam2 = saved("Cam 2", second->info().id);
    service->adopt(fresh, cam2);
    EXPECT_EQ(service->current(), fresh);
    ASSERT_EQ(told.size(), 1u) << "told without waiting for the switcher's report";
    ASSERT_EQ(told.back().inputs.size(), 2u);
    EXPECT_EQ(told.back().inputs.back().name, "Cam 2");
    EXPECT_TRUE(service->snapshot()->running);

    // Added again while it runs: refused, told as an alert; another input joins.
    service->addSaved(cam2, *service->current());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.back().title, "Could not add Cam 2");
    EXPECT_FALSE(alerts.back().detail.empty());
    const auto wide = saved("Wide", CaptureDeviceID{CaptureManufacturer::mock, "unplugged"});
    service->addSaved(wide, *service->current());
    EXPECT_EQ(namesOf(*fresh), (std::vector<std::string>{"Stage", "Cam 2", "Wide"}));
    ASSERT_TRUE(drainUntil([&] { return !told.empty() && told.back().inputs.size() == 3; }));

    // An unplugged camera becomes a placeholder under the same input and comes back with it.
    settings.inputs = {cam2, wide};
    const auto deviceOf = [&](const Uuid& id) {
        for (const auto& input : fresh->inputs())
            if (input->id == id) return input->device;
        return std::shared_ptr<CaptureDevice>();
    };
    listed->set({camera});
    deviceList.refresh();
    executor.drain();
    service->reconnectInputs();
    ASSERT_NE(deviceOf(cam2.id), nullptr);
    EXPECT_NE(deviceOf(cam2.id), second);
    EXPECT_EQ(deviceOf(cam2.id)->info().id, second->info().id);
    EXPECT_EQ(deviceOf(SwitcherInputSetting::primaryID), camera);
    listed->set({camera, second});
    deviceList.refresh();
    executor.drain();
    service->reconnectInputs();
    EXPECT_EQ(deviceOf(cam2.id), second);
    EXPECT_EQ(namesOf(*fresh), (std::vector<std::string>{"Stage", "Cam 2", "Wide"}));
}

TEST_F(SwitcherServiceTest, TheRunningSwitcherFollowsTheRecordedInputAndTheBusesUntilShutdown) {
    const auto cam2 = saved("Cam 2", second->info().id);
    settings.inputs = {cam2};
    auto waiting = service->makeSwitcher(camera, settings.configuration);
    auto running = service->makeSwitcher(camera, settings.configuration);
    service->hold(running);

    settings.recorded = cam2.id;
    settings.recordedChanges.emit();
    settings.mixer.busA.gainDB = -6;
    settings.mixer.busB.muted = true;
    settings.mixerChanges.emit();
    EXPECT_EQ(running->recordedInputID(), cam2.id);
    EXPECT_EQ(running->busOutputs().at(AudioBus::a).gainDB, -6);
    EXPECT_TRUE(running->busOutputs().at(AudioBus::b).muted);
    EXPECT_EQ(waiting->recordedInputID(), std::nullopt) << "only the running switcher follows";
    EXPECT_EQ(waiting->busOutputs().at(AudioBus::a).gainDB, 0);

    service->shutdown();
    settings.recorded = SwitcherInputSetting::primaryID;
    settings.recordedChanges.emit();
    settings.mixer.busA.gainDB = -12;
    settings.mixerChanges.emit();
    EXPECT_EQ(running->recordedInputID(), cam2.id);
    EXPECT_EQ(running->busOutputs().at(AudioBus::a).gainDB, -6);
}

class SwitcherServiceRates : public SwitcherServiceTest, public ::testing::WithParamInterface<FrameRate> {};

TEST_P(SwitcherServiceRates, TheHeldSwitcherShowsPreviewAndTellsItsInputsFormats) {
    const FrameRate rate = GetParam();
    settings.configuration = configurationAt(*camera, rate);
    settings.startInPreview = false;
    settings.inputs = {saved("Cam 2", second->info().id)};
    clock->setFrameRate(rate);
    auto switcher = service->makeSwitcher(camera, settings.configuration);
    service->hold(switcher);
    clock->start();
    switcher->start(settings.configuration);
    started.push_back(switcher);

    ASSERT_TRUE(drainUntil([&] {
        const auto frame = preview->frame();
        return frame && frame->format.frameRate == rate;
    }));
    ASSERT_TRUE(drainUntil([&] {
        if (told.empty() || told.back().inputs.size() != 2) return false;
        for (const auto& input : told.back().inputs)
            if (!input.format || input.format->frameRate != rate) return false;
        return true;
    }));
    EXPECT_EQ(told.back().liveID, SwitcherInputSetting::primaryID);
    EXPECT_EQ(told.back().previewID, settings.inputs.front().id);
}

TEST_P(SwitcherServiceRates, AMediaCueAnswersOnceAtItsFirstPictureOrAtItsTimeLimit) {
    const FrameRate rate = GetParam();
    const auto movie = movieAt(rate == FrameRate(1001, 60000) ? "60000/1001" : "30000/1001");
    ASSERT_TRUE(std::filesystem::exists(movie));
    const auto clip = savedMedia("Clip", movie);
    const auto gone = savedMedia("Gone", folder.path() / "gone.mp4");
    settings.inputs = {clip, gone};
    auto switcher = service->makeSwitcher(camera, settings.configuration);
    for (const auto& input : switcher->inputs())
        if (auto device = std::dynamic_pointer_cast<MediaInputDevice>(input->device)) device->start(settings.configuration);
    showInputsOf(*switcher, clip.id, gone.id);
    std::vector<bool> answers;
    const auto answer = [&](bool shown) { answers.push_back(shown); };

    // The first picture answers true; the time limit after it changes nothing.
    service->mediaCue(clip.id, 0, 1.0, false, 2.0, answer);
    ASSERT_TRUE(drainUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<bool>{true});
    scheduler.advance(2.0);
    executor.drain();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(scheduler.pending(), 0u) << "the answered cue's time limit is let go";

    // Nothing to show: false at the time limit, not before.
    answers.clear();
    service->mediaCue(gone.id, 0, -1, true, 2.0, answer);
    executor.drain();
    scheduler.advance(1.9);
    executor.drain();
    EXPECT_TRUE(answers.empty());
    scheduler.advance(0.1);
    executor.drain();
    EXPECT_EQ(answers, std::vector<bool>{false});

    // No such media input: false at once, on the main thread.
    answers.clear();
    service->mediaCue(SwitcherInputSetting::primaryID, 0, 0, false, 2.0, answer);
    EXPECT_TRUE(answers.empty());
    executor.drain();
    EXPECT_EQ(answers, std::vector<bool>{false});
    for (const auto& input : switcher->inputs())
        if (auto device = std::dynamic_pointer_cast<MediaInputDevice>(input->device)) device->stop();
}

INSTANTIATE_TEST_SUITE_P(Rates, SwitcherServiceRates,
                         ::testing::Values(FrameRate(1001, 60000), FrameRate(1001, 30000)),
                         [](const auto& info) { return info.param == FrameRate(1001, 60000) ? "p5994" : "p2997"; });

TEST_F(SwitcherServiceTest, AfterShutdownNothingOnItsWayIsToldOrAnswered) {
    const auto gone = savedMedia("Gone", folder.path() / "gone.mp4");
    settings.inputs = {gone};
    auto switcher = service->makeSwitcher(camera, settings.configuration);
    service->hold(switcher);
    auto device = std::dynamic_pointer_cast<MediaInputDevice>(switcher->inputs().back()->device);
    ASSERT_TRUE(device);
    device->start(settings.configuration);
    showInputsOf(*switcher, std::nullopt, gone.id);
    std::vector<bool> answers;
    service->mediaCue(gone.id, 0, 0, false, 2.0, [&](bool shown) { answers.push_back(shown); });
    executor.drain();
    told.clear();

    // A report already on its way, a cue's time limit and a switcher made afterwards.
    switcher->setPreview(SwitcherInputSetting::primaryID);
    service->shutdown();
    service->shutdown();
    executor.drain();
    scheduler.advance(5);
    executor.drain();
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(scheduler.pending(), 0u);
    auto later = service->newSwitcher();
    later->addInput(second, settings.configuration, "Late", Uuid::random());
    executor.drain();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(service->current(), switcher) << "the running switcher stays held for its session";
    device->stop();
}

}  // namespace
}  // namespace velmorant
