// One switcher input's settings sheet over the model with stub devices: the title and a removed
// input, the footer note, committing the name, each kind of input's page, the source section's
// Apply and the hand-overs to the next sheet.
#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "InputPickerTestSupport.h"
#include "ui_inputsetup_model/InputSettingsSamples.h"
#include "app/SRTInputActions.h"
#include "base/MainScheduler.h"
#include "ui/inputsetup/InputGeneralPage.h"
#include "ui/inputsetup/InputSettingsView.h"
#include "ui/inputsetup/InputSourceSection.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/SettingsRows.h"
#include "ui/mixer/AudioSettingsPages.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/ToggleSwitch.h"
#include "ui/mixer/model/MixerBusReading.h"

namespace velmorant {
namespace {

using namespace InputSettingsRules;

class InputSettingsTest : public test::InputPickerFixture {
protected:
    InputSettingsTest() { model->scheduler = &scheduler; }
    ~InputSettingsTest() override { model->scheduler = nullptr; }

    /// Stores the inputs with settings and shows them in the switcher in this order.
    void show(const std::vector<std::pair<SwitcherInputSetting, bool>>& inputs) {
        std::vector<SwitcherInputSetting> stored;
        SwitcherState shown;
        int64_t number = 0;
        for (const auto& [setting, keep] : inputs) {
            if (keep) stored.push_back(setting);
            shown.inputs.push_back(state(++number, setting.name, setting.deviceID, setting.id));
        }
        model->settings().switcherInputs.set(stored);
        model->switcher.set(shown);
    }
    static SwitcherInputSetting setting(std::string name, CaptureDeviceID device, Uuid id = Uuid::random()) {
        SwitcherInputSetting s;
        s.id = id;
        s.name = std::move(name);
        s.deviceID = std::move(device);
        s.configuration.connection = CaptureConnection::sdi;
        s.configuration.format = CaptureFormat::commonFormats().front();
        s.configuration.autoDetectFormat = false;
        s.configuration.audioChannels = 8;
        return s;
    }
    std::unique_ptr<InputSettingsView> sheet(const Uuid& id) {
        AppState& state = *model;
        MakeInputSourceSection makeSource = [&state](const SwitcherInputSetting& setting,
                                                     std::function<void()> dismiss,
                                                     std::function<void(std::function<void()>)> handOver) {
            return new InputSourceSection(state, state, state, state, state, *state.deviceManager, setting,
                                          std::move(dismiss), std::move(handOver));
        };
        auto made = std::make_unique<InputSettingsView>(
            state, state, state, state, state.settings(), MixerBusReading::inputMeters(state), std::move(makeSource),
            id, InputSettingsView::Page::input, [this] { ++selectInputOne; },
            [this](std::function<void()> work) { pending = scheduler.after(0.35, std::move(work)); }, nullptr);
        made->present();
        return made;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& input : model->switcher().inputs) out.push_back(input.name);
        return out;
    }

    ManualScheduler scheduler;
    std::unique_ptr<ScheduledWork> pending;
    int selectInputOne = 0;
    const CaptureDeviceID deck{CaptureManufacturer::blackmagic, "deck-1"};
    const SwitcherInputSetting one = setting("Main", {CaptureManufacturer::mock, "pattern"}, SwitcherInputSetting::primaryID);
    // A media input plays a library item or playlist: "media:" and its id.
    const SwitcherInputSetting clip = setting("Clip", {CaptureManufacturer::mock, "media:" + Uuid::random().toString()});
    const SwitcherInputSetting camera = setting("Camera 2", deck);
    const SwitcherInputSetting replay = setting("Vazaro", {CaptureManufacturer::mock, "replay"});
};

TEST_F(InputSettingsTest, TheTitleFollowsTheInputAndARemovedInputSaysSoOnEveryPage) {
    show({{one, true}, {clip, true}, {camera, true}});
    auto shown = sheet(camera.id);
    EXPECT_EQ(shown->title(), "Input Settings \u2014 3 Camera 2");
    model->renameSwitcherInput(camera.id, "Wide");
    EXPECT_EQ(shown->title(), "Input Settings \u2014 3 Wide");

    model->switcher.mutate([&](SwitcherState& s) { s.inputs.pop_back(); });
    EXPECT_EQ(shown->title(), "Input Settings \u2014 Input");
    for (const auto page : allPages) {
        SCOPED_TRACE(title(page));
        shown->setPage(page);
        EXPECT_FALSE(shown->missingText()->isHidden());
        EXPECT_TRUE(shown->audioPage()->parentWidget()->isHidden());
        if (shown->generalPage()) EXPECT_TRUE(shown->generalPage()->isHidden());
    }
    EXPECT_TRUE(shown->doneButton()->isEnabled());
    shown->doneButton()->click();
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(InputSettingsTest, TheMixNoteShowsOnlyOnTheAudioPagesAndFollowsCapture) {
    show({{camera, true}});
    auto shown = sheet(camera.id);
    EXPECT_TRUE(shown->infoRow()->isHidden()) << "never on the Input page";
    shown->setPage(InputSettingsView::Page::eq);
    ASSERT_FALSE(shown->infoRow()->isHidden());
    EXPECT_EQ(shown->infoText()->text(),
              "With one input, its sound is recorded as it comes in. The mix applies with two or more inputs.");
    setEngine(std::nullopt, CaptureState::capturing());
    EXPECT_TRUE(shown->infoText()->text().startsWith("This recording runs straight from input 1"));

    // With two inputs and nothing recording, the mix applies: no note.
    setEngine(std::nullopt);
    show({{one, true}, {camera, true}});
    EXPECT_TRUE(shown->infoRow()->isHidden());
}

TEST_F(InputSettingsTest, ATypedNameIsCommittedOnceWhenThePageOrTheSheetGoes) {
    show({{one, true}, {camera, true}});
    int renames = 0;
    std::vector<std::string> before = names();
    Connection counting = model->switcher.connect([&](const SwitcherState&) {
        if (names() != before) ++renames;
        before = names();
    });

    auto shown = sheet(camera.id);
    QLineEdit* field = shown->generalPage()->nameField();
    EXPECT_EQ(field->text(), "Camera 2");
    field->setText("  ");
    QTest::keyClick(field, Qt::Key_Return);
    field->setText(" Camera 2 ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(renames, 0);

    field->setText(" Wide  shot ");
    model->renameSwitcherInput(camera.id, "Elsewhere");
    EXPECT_EQ(field->text(), " Wide  shot ") << "a rename elsewhere leaves the typing alone";
    renames = 0;
    shown->setPage(InputSettingsView::Page::audio);
    EXPECT_EQ(names().back(), "Wide  shot");
    shown->setPage(InputSettingsView::Page::input);
    EXPECT_EQ(shown->generalPage()->nameField()->text(), "Wide  shot") << "refilled from the current name";

    shown->generalPage()->nameField()->setText("Close");
    QTest::keyClick(shown->doneButton(), Qt::Key_Escape);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(names().back(), "Close");
    EXPECT_EQ(renames, 2) << "once on leaving the page, once on Escape";
}

TEST_F(InputSettingsTest, InputOneShowsItsDeviceAndHandsOverToThePicker) {
    show({{one, true}, {camera, true}});
    auto shown = sheet(SwitcherInputSetting::primaryID);
    InputGeneralPage* page = shown->generalPage();
    EXPECT_EQ(page->kind(), Kind::inputOne);
    EXPECT_EQ(page->deviceLabel()->text(), "None selected");
    EXPECT_EQ(page->numberLabel()->text().toStdString(), numberText(1));
    EXPECT_NE(page->recordToggle(), nullptr);
    EXPECT_EQ(page->sourceSection(), nullptr);
    setEngine(CaptureDeviceID{CaptureManufacturer::mock, "pattern"});
    model->engine.mutate([](EngineStatus& e) { e.deviceName = "Test Pattern"; });
    EXPECT_EQ(page->deviceLabel()->text(), "Test Pattern");

    bool closedFirst = false;
    QObject::connect(shown.get(), &QDialog::finished, [&] { closedFirst = selectInputOne == 0; });
    EXPECT_EQ(page->selectInputOneButton()->text().toStdString(), selectInputOneTitle());
    page->selectInputOneButton()->click();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(selectInputOne, 1);
}

TEST_F(InputSettingsTest, MediaAndReplayInputsShowTheirSourceAndNoReplayRecording) {
    show({{one, true}, {clip, true}, {replay, true}, {camera, false}});
    auto media = sheet(clip.id);
    InputGeneralPage* page = media->generalPage();
    EXPECT_EQ(page->kind(), Kind::media);
    EXPECT_EQ(page->recordToggle(), nullptr);
    ASSERT_NE(page->autoPlayToggle(), nullptr);
    EXPECT_TRUE(page->autoPlayToggle()->isChecked()) << "on until turned off";
    page->autoPlayToggle()->click();
    EXPECT_FALSE(model->mediaInputOptions(clip.id)->autoPlay);
    page->loopToggle()->click();
    EXPECT_EQ(model->mediaInputLoops(clip.id), page->loopToggle()->isChecked());

    auto vazaro = sheet(replay.id);
    EXPECT_EQ(vazaro->generalPage()->replayLabel()->text(), "The recording at the replay head");
    EXPECT_EQ(vazaro->generalPage()->recordToggle(), nullptr);

    auto unstored = sheet(camera.id);
    EXPECT_EQ(unstored->generalPage()->sourceSection(), nullptr);
    EXPECT_NE(unstored->generalPage()->recordToggle(), nullptr);
}

TEST_F(InputSettingsTest, InputOneOnAMediaSourceHasNoReplayRecording) {
    const SwitcherInputSetting mediaOne =
        setting("Opener", {CaptureManufacturer::mock, "media:" + Uuid::random().toString()}, SwitcherInputSetting::primaryID);
    show({{mediaOne, true}, {camera, true}});
    auto shown = sheet(SwitcherInputSetting::primaryID);
    EXPECT_EQ(shown->generalPage()->kind(), Kind::inputOne);
    EXPECT_NE(shown->generalPage()->selectInputOneButton(), nullptr);
    EXPECT_EQ(shown->generalPage()->recordToggle(), nullptr);
}

TEST_F(InputSettingsTest, TheTogglesFollowWhatIsStoredElsewhereWhileThePageIsUp) {
    show({{one, true}, {clip, true}, {camera, true}});
    // Changed elsewhere (the deck or a menu) while each sheet is up; the switcher stays as it is.
    struct Case {
        Uuid input;
        std::function<ToggleSwitch*(InputGeneralPage*)> toggle;
        std::function<void(bool)> storeElsewhere;
    };
    const std::vector<Case> cases{
        {one.id, [](InputGeneralPage* page) { return page->recordToggle(); },
         [this](bool on) { model->setRecordsForReplay(one.id, on); }},
        {camera.id, [](InputGeneralPage* page) { return page->recordToggle(); },
         [this](bool on) { model->setRecordsForReplay(camera.id, on); }},
        {clip.id, [](InputGeneralPage* page) { return page->loopToggle(); },
         [this](bool on) { model->setMediaInputLoops(clip.id, on); }},
        {clip.id, [](InputGeneralPage* page) { return page->autoPlayToggle(); },
         [this](bool on) { model->setMediaInputAutoPlay(clip.id, on); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto shown = sheet(cases[i].input);
        ToggleSwitch* toggle = cases[i].toggle(shown->generalPage());
        ASSERT_NE(toggle, nullptr) << i;
        const bool before = toggle->isChecked();
        cases[i].storeElsewhere(!before);
        EXPECT_EQ(toggle->isChecked(), !before) << i;
        cases[i].storeElsewhere(before);
        EXPECT_EQ(toggle->isChecked(), before) << i;
    }
}

TEST_F(InputSettingsTest, TheSourceSectionAppliesTheChoiceKeepingTheAudio) {
    list(CaptureManufacturer::blackmagic,
         {stub({deck, "DeckLink Duo", "", "", {CaptureConnection::sdi, CaptureConnection::hdmi}, 8, false},
               {{CaptureConnection::sdi, {CaptureFormat::commonFormats().front(), format(1280, 720)}},
                {CaptureConnection::hdmi, {format(1280, 720)}}})});
    SwitcherInputSetting following = camera;
    following.configuration.autoDetectFormat = true;
    show({{one, true}, {following, true}});
    auto shown = sheet(camera.id);
    InputSourceSection* source = shown->generalPage()->sourceSection();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->deviceLabel()->text(), "DeckLink Duo");
    EXPECT_TRUE(source->srtRow()->isHidden());
    EXPECT_TRUE(source->autoDetectToggle()->isHidden()) << "the device cannot detect formats";
    EXPECT_TRUE(source->formatBox()->isEnabled());
    EXPECT_TRUE(source->applyButton()->isEnabled()) << "a stored follow it cannot do is a change";
    EXPECT_EQ(source->applyButton()->text(), "Apply");

    source->connectionBox()->setCurrentIndex(1);
    Q_EMIT source->connectionBox()->activated(1);
    EXPECT_EQ(source->formatBox()->itemText(0).toStdString(), CaptureFormat::commonFormats().front().description())
        << "the chosen format stays, listed first";
    source->applyButton()->click();
    const SwitcherInputSetting stored = *model->switcherInputSetting(camera.id);
    EXPECT_EQ(stored.configuration.connection, CaptureConnection::hdmi);
    EXPECT_FALSE(stored.configuration.autoDetectFormat);
    EXPECT_EQ(stored.configuration.audioChannels, 8);
    EXPECT_FALSE(source->applyButton()->isEnabled());

    model->switcher.mutate([&](SwitcherState& s) { s.liveID = camera.id; });
    setEngine(std::nullopt, CaptureState::starting());
    EXPECT_EQ(source->applyButton()->text(), "Restart Live Input");
    EXPECT_FALSE(source->liveWarning()->isHidden());
    // The footer's warning: the outlined triangle in the caution ink, not the filled one of
    // the settings' caution rows.
    EXPECT_EQ(source->liveWarning()->symbol(), "exclamationmark.triangle");
    EXPECT_EQ(source->liveWarning()->text(),
              "This input is Live: the recording holds its last picture, then shows black, until it is back. Cut to "
              "another input first to avoid that.");
}

TEST_F(InputSettingsTest, EditSRTInputClosesTheSheetBeforeTheSRTSheetIsAskedFor) {
    const SRTInputSetting far{Uuid::random(), "Far", SRTReceiverMode::listener(9000), 500, ""};
    model->settings().srtInputs.set({far});
    const SwitcherInputSetting srt = setting("Far", srtInputDeviceID(far.id));
    show({{one, true}, {srt, true}});
    auto shown = sheet(srt.id);
    InputSourceSection* source = shown->generalPage()->sourceSection();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->srtRow()->isHidden());
    EXPECT_EQ(source->srtSummary()->text(), "Listens on port 9000");
    EXPECT_EQ(source->deviceLabel()->text(), "Far (not connected)");

    bool closedBeforeRequest = false;
    QObject::connect(shown.get(), &QDialog::finished, [&] { closedBeforeRequest = !model->srtInputSheet().has_value(); });
    source->editSRTButton()->click();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(closedBeforeRequest);
    EXPECT_EQ(model->srtInputSheet(), std::nullopt) << "not before the wait";
    scheduler.advance(0.34);
    EXPECT_EQ(model->srtInputSheet(), std::nullopt);
    scheduler.advance(0.02);
    ASSERT_TRUE(model->srtInputSheet().has_value());
    EXPECT_EQ(model->srtInputSheet()->setting, far);
    EXPECT_FALSE(model->srtInputSheet()->addToSwitcher);
}

}  // namespace
}  // namespace velmorant
