// The band slider as a widget, and the audio settings pages and sheet over a test model: every
// edit writes the whole setting through the model, values come back from it, and the sheet
// follows the input and the engine.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "MixerTestSupport.h"
#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/ToggleSwitch.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/AudioInputSettingsView.h"
#include "ui/mixer/AudioSettingsPages.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/VerticalSlider.h"
#include "ui/mixer/model/MixerBusReading.h"
#include "ui/kit/WidgetOpacity.h"

using namespace velmorant;

namespace {

using test::act;
using test::drag;
using test::element;

// Converts to std::string, which GoogleTest prints readably when an expectation fails.
std::string text(const QLabel* label) { return label->text().toStdString(); }

// ---- The band slider

struct VerticalSliderTest : testing::Test {
    // Stands in for the model: the slider reads it through its first callback and writes it
    // through its second, so a test can place the thumb just by assigning here.
    double db = 0;
    int writes = 0;
    // Both callbacks capture the fixture, so what a drag or an assistive step writes is what the
    // slider reads next. The range spans 24 dB.
    VerticalSlider slider{[this] { return db; },
                          [this](double value) {
                              db = value;
                              ++writes;
                          },
                          {-12, 12}, "1k Hz"};
    /// A travel of 100 points.
    VerticalSliderTest() { slider.resize(22, 110); }
};

// The 24 dB range over 100 points gives 0.24 dB a point, and y grows downwards, so a negative dy
// raises the value. From 0 dB, 25 points up is 6 dB; 80 points up would be 19.2 dB and is held at
// 12.
TEST_F(VerticalSliderTest, DragsMoveFromWhereTheThumbWasAndStopAtTheEnds) {
    struct Case {
        int dy;
        double expected;
    } cases[] = {{-25, 6}, {-50, 12}, {-80, 12}, {50, -12}, {200, -12}};
    for (const auto& c : cases) {
        // Each case starts at the centre again; a drag is relative to the value at the press, so a
        // leftover value would shift the next result.
        db = 0;
        drag(slider, {11, 55}, {0, c.dy});
        EXPECT_DOUBLE_EQ(db, c.expected) << "dy " << c.dy;
        EXPECT_FALSE(slider.dragStart()) << "emptied at the end of the drag";
    }
}

TEST_F(VerticalSliderTest, APressOnTheTrackDoesNotJumpAndADoubleClickCentres) {
    db = 3;
    // At 3 dB the thumb sits above the middle (y 55). Were the press taken as a position, y 105
    // would send the value to the low end.
    QTest::mousePress(&slider, Qt::LeftButton, {}, {11, 105});  // far below the thumb
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {11, 105});
    EXPECT_DOUBLE_EQ(db, 3);
    db = -9;
    // The click lands near the top on purpose: the result must be the centre of the range, not the
    // value under the pointer.
    QTest::mouseDClick(&slider, Qt::LeftButton, {}, {11, 5});
    EXPECT_DOUBLE_EQ(db, 0);
}

TEST_F(VerticalSliderTest, AShortSliderStillWorks) {
    // At 110 points tall the travel is 100, so 10 points are not travel. A height of 8 leaves less
    // than nothing, and a travel of zero or below would divide by zero or turn the drag round. One
    // point up must still raise the value, here right to the end.
    slider.resize(22, 8);
    db = 0;
    drag(slider, {11, 4}, {0, -1});
    EXPECT_DOUBLE_EQ(db, 12);
}

TEST_F(VerticalSliderTest, AssistiveStepsStopAtTheEndsAndTheTextsFollowTheValue) {
    // From 11.5 the first step lands on 12 and the second has nowhere to go. The same is then
    // checked at the low end.
    db = 11.5;
    act(slider, QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(db, 12);
    act(slider, QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(db, 12);
    db = -11.5;
    act(slider, QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(db, -12);

    db = 0;
    // Twelve points at 0.24 dB each. Only the texts are rounded here, because this fixture's write
    // callback stores the value as it comes.
    drag(slider, {11, 55}, {0, -12});  // to +2.88…, shown to the half decibel
    QAccessibleInterface* a11y = element(slider);
    EXPECT_EQ(a11y->text(QAccessible::Name), "1k Hz");
    EXPECT_EQ(a11y->text(QAccessible::Value).toStdString(), "+3 dB");
    EXPECT_EQ(slider.toolTip(), "1k Hz: +3 dB");
    ASSERT_NE(a11y->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(a11y->valueInterface()->maximumValue().toDouble(), 12);
}

// ---- The pages and the sheet over the model

const Uuid camA = Uuid::random();
// The ids are made once for the whole run, so a second addInputs() call in a test gives an input
// the id it had before and an open sheet still finds it.
const Uuid camB = Uuid::random();

// Edits are checked in two places: the stored settings, through stored(), and the switcher's live
// state, through shown(). The two must agree after an edit.
struct AudioSettingsTest : testing::Test {
    // The arrow reaches the application model; drain() belongs to the holder itself and is called
    // after a change so that the sheet has caught up before it is checked.
    test::FakeAppState state;

    /// Stores and shows `count` inputs (Cam A, Cam B); input A on M and A at first.
    void addInputs(int count) {
        // Two lists are filled side by side, one for the settings and one for the running
        // switcher, with the same ids, names and audio.
        std::vector<SwitcherInputSetting> stored;
        SwitcherState shown;
        for (int i = 0; i < count; ++i) {
            SwitcherInputSetting setting;
            setting.id = i == 0 ? camA : camB;
            setting.name = i == 0 ? "Cam A" : "Cam B";
            // Input B keeps the buses a new setting starts with, which is what the comparison with
            // a freshly built setting relies on later.
            if (i == 0) setting.audio.buses = {AudioBus::master, AudioBus::a};
            // Mode, level and mute get fixed values so that a page which rewrote the whole setting
            // from defaults would be noticed.
            setting.audio.mode = SwitcherAudioMode::on;
            setting.audio.gainDB = -6;
            setting.audio.muted = true;
            stored.push_back(setting);
            SwitcherInputState input;
            input.id = setting.id;
            input.number = i + 1;
            input.name = setting.name;
            input.audio = setting.audio;
            shown.inputs.push_back(input);
        }
        // The first input is live and the second, if there is one, is the preview. With one input
        // previewID keeps its default, and with none both do.
        if (!shown.inputs.empty()) shown.liveID = shown.inputs.front().id;
        if (shown.inputs.size() > 1) shown.previewID = shown.inputs[1].id;
        // Both calls replace the whole list, so calling addInputs() again with a smaller count
        // removes inputs.
        state->settings().switcherInputs.set(stored);
        state->switcher.set(shown);
    }
    // Returns a copy, so a value taken before an edit can be compared with one taken after it. An
    // unknown id records a failure and yields a default setting, letting the test run on.
    SwitcherAudioSetting stored(const Uuid& id) {
        for (const auto& input : state->settings().switcherInputs())
            if (input.id == id) return input.audio;
        ADD_FAILURE() << "no stored input";
        return {};
    }
    // The id must belong to an input in the switcher at that moment, since the lookup's result is
    // dereferenced unchecked.
    SwitcherAudioSetting shown(const Uuid& id) { return state->switcherInput(id)->audio; }
};

TEST_F(AudioSettingsTest, GeneralEditsWriteTheWholeSettingWithTheirRounding) {
    addInputs(2);
    AudioInputSettingsView sheet(*state, *state, *state, *state, *state, MixerBusReading::inputMeters(*state), camA,
                                 AudioInputSettingsPage::general, nullptr);
    GeneralPage& page = *sheet.pages()->general();
    // A copy from before the first edit; the fields that no control below touches are compared
    // with it at the end.
    const SwitcherAudioSetting before = stored(camA);

    // The slider counts hundredths of a decibel: 730 is 7.3 dB, which is stored as the nearest
    // half decibel, 7.5.
    page.gainSlider()->setValue(730);
    EXPECT_EQ(stored(camA).trimDB, 7.5);
    EXPECT_EQ(text(page.gainText()), "+7.5 dB");
    page.gainSlider()->setValue(2400);
    EXPECT_EQ(text(page.gainText()), "+24 dB");
    page.gainSlider()->setValue(0);
    EXPECT_EQ(text(page.gainText()), "0 dB");

    // Values close to the middle snap to it: 30 and -39 thousandths store 0, while 40 is the first
    // one here to stay, as 0.04. Outside that zone the balance is rounded to hundredths, so -0.256
    // becomes -0.26 and reads "L 26".
    struct Balance {
        int slider;  // thousandths
        double stored;
        const char* shown;
    } balances[] = {{30, 0, "C"}, {-39, 0, "C"}, {40, 0.04, "R 4"}, {-256, -0.26, "L 26"}};
    for (const auto& b : balances) {
        page.balanceSlider()->setValue(b.slider);
        EXPECT_DOUBLE_EQ(stored(camA).balance, b.stored) << b.slider;
        EXPECT_EQ(text(page.balanceText()), b.shown) << b.slider;
    }

    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits the signal itself.
    page.channel()->setCurrentIndex(1);
    Q_EMIT page.channel()->activated(1);
    EXPECT_EQ(stored(camA).channel, AudioChannelMode::left);
    EXPECT_EQ(page.channel()->toolTip().toStdString(),
              "Channel 1 alone, heard on both sides: a microphone plugged into the left input.");

    // The input starts on M and A, so the first click leaves only M and the click on M empties the
    // set.
    page.busButton(AudioBus::a)->click();
    EXPECT_EQ(stored(camA).buses, std::set<AudioBus>{AudioBus::master});
    EXPECT_FALSE(page.busButton(AudioBus::a)->isOn());
    page.busButton(AudioBus::master)->click();
    EXPECT_TRUE(stored(camA).buses.empty()) << "no bus at all is allowed";
    EXPECT_EQ(page.busButton(AudioBus::b)->accessibleName(), "Cam A on Bus B");

    // The controls above changed trim, balance, channel and buses. Mode, level and mute belong to
    // no control used here and must have come through each write unchanged.
    const SwitcherAudioSetting after = stored(camA);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.gainDB, before.gainDB);
    EXPECT_EQ(after.muted, before.muted);
    EXPECT_EQ(shown(camA), after) << "the switcher's state has every edit";
    EXPECT_EQ(stored(camB), SwitcherAudioSetting(SwitcherAudioMode::on, -6, true)) << "the other input is untouched";
}

TEST_F(AudioSettingsTest, TheDelayFieldReadsTheUsersLocaleAndRefusesNonNumbers) {
    addInputs(1);
    AudioInputSettingsView sheet(*state, *state, *state, *state, *state, MixerBusReading::inputMeters(*state), camA,
                                 AudioInputSettingsPage::general, nullptr);
    GeneralPage& page = *sheet.pages()->general();
    // A default-constructed QLocale takes the current default. It is put back below because the
    // default is global to the process and would otherwise leak into later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The order matters: 12.6 is stored as 13, and the refused texts after it must leave that 13
    // in place. 1500 and -20 are held to the range of 0 to 1000 ms. In the US locale "12,6" is no
    // valid number, as the comma there groups thousands.
    struct Case {
        const char* typed;
        double stored;
    } cases[] = {{"1500", 1000}, {"-20", 0}, {"12.6", 13}, {"abc", 13}, {"nan", 13}, {"inf", 13}, {"1e400", 13},
                 {"12,6", 13}};
    for (const auto& c : cases) {
        page.delayField()->setText(c.typed);
        // QLineEdit::setText() does not count as finished editing, so the commit is called
        // directly.
        page.commitDelayText();
        EXPECT_EQ(stored(camA).delayMs, c.stored) << c.typed;
        // The expected text comes from QString::number(), which ignores the locale, so 1000 must
        // appear without a group separator.
        EXPECT_EQ(page.delayField()->text(), QString::number(c.stored)) << "the stored delay replaces " << c.typed;
    }
    // In German the comma is the decimal sign, so "40,4" now reads as 40.4 and is rounded to 40.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    page.delayField()->setText("40,4");
    page.commitDelayText();
    EXPECT_EQ(stored(camA).delayMs, 40);
    QLocale::setDefault(saved);

    page.delaySlider()->setValue(250);
    EXPECT_EQ(stored(camA).delayMs, 250);
}

TEST_F(AudioSettingsTest, EqualiserBandsFlatAndTheOffState) {
    addInputs(1);
    AudioInputSettingsView sheet(*state, *state, *state, *state, *state, MixerBusReading::inputMeters(*state), camA,
                                 AudioInputSettingsPage::eq, nullptr);
    EQPage& page = *sheet.pages()->eq();
    // A function rather than a value, so that each check reads the opacity the row has at that
    // moment.
    const auto opacity = [&] { return widgetOpacity(*page.bandRow()); };
    // The equaliser is off in the settings made by addInputs(), so the row starts disabled and
    // dimmed.
    EXPECT_FALSE(page.bandRow()->isEnabled());
    EXPECT_EQ(opacity(), 0.5);

    page.onSwitch()->click();
    EXPECT_TRUE(stored(camA).eq.isOn);
    EXPECT_TRUE(page.bandRow()->isEnabled());
    EXPECT_EQ(opacity(), 1.0);

    VerticalSlider& band = *page.band(3);
    band.resize(22, 180);  // travel 170: 31 points up is about 4.3 dB
    // The press is in the middle of the 180 points, and 31 points up out of 170 is 31 × 24 / 170,
    // about 4.38 dB. The page rounds to half decibels, hence 4.5 in the setting.
    drag(band, {11, 90}, {0, -31});
    // The first argument is the starting place as a fraction of the range: 0.5 is 0 dB between -12
    // and 12. This confirms the unrounded figure on which the next check depends.
    ASSERT_NEAR(VerticalSliderRules::dragged(0.5, -31, 170, {-12, 12}), 4.3, 0.1);
    EXPECT_EQ(stored(camA).eq.bandsDB[3], 4.5);
    EXPECT_EQ(text(page.bandText(3)), "+4.5");
    for (size_t i = 0; i < 10; ++i)
        if (i != 3) {
            EXPECT_EQ(stored(camA).eq.bandsDB[i], 0) << "band " << i;
        }

    // Far more than the travel, so the band stops at -12. The escape takes exactly four hex
    // digits: the text is a real minus sign followed by 12.
    drag(band, {11, 90}, {0, 400});
    EXPECT_EQ(text(page.bandText(3)), "\u221212");
    // Band 5 is still at 0, so one assistive step is worth 1 dB.
    act(*page.band(5), QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(stored(camA).eq.bandsDB[5], 1);

    page.onSwitch()->click();  // off: the bands stay, the row dims
    EXPECT_FALSE(stored(camA).eq.isOn);
    EXPECT_EQ(stored(camA).eq.bandsDB[3], -12);
    act(*page.band(5), QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(stored(camA).eq.bandsDB[5], 1) << "a disabled band takes no step";

    // The accessor returns a more general type, so the cast is needed to reach click(); it is
    // unchecked and holds only while the button is a QPushButton. The button must work with the
    // equaliser off, unlike the bands.
    static_cast<QPushButton*>(page.flatButton())->click();
    const SwitcherAudioSetting flat = stored(camA);
    EXPECT_FALSE(flat.eq.isOn) << "Flat leaves the switch alone";
    EXPECT_EQ(flat.eq.bandsDB, std::vector<double>(10, 0.0));
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(text(page.bandText(i)), "0");
    // Writing the equaliser sends the whole setting, so the buses are checked to show that the
    // rest of it survived.
    EXPECT_EQ(flat.buses, (std::set<AudioBus>{AudioBus::master, AudioBus::a}));

    EXPECT_EQ(text(page.bandLabel(0)), "31");
    EXPECT_EQ(text(page.bandLabel(9)), "16k");
    EXPECT_EQ(page.band(9)->accessibleName(), "16k Hz");
}

TEST_F(AudioSettingsTest, BandGainsAndTheGainReductionLineAreSecondary) {
    addInputs(1);
    AudioInputSettingsView sheet(*state, *state, *state, *state, *state, MixerBusReading::inputMeters(*state), camA,
                                 AudioInputSettingsPage::eq, nullptr);
    // The compressor's line is reached although the sheet opened on the equaliser: the pages exist
    // whether or not they are the one on show.
    std::vector<QLabel*> labels{sheet.pages()->compressor()->gainReductionLine()};
    for (size_t i = 0; i < 10; ++i) labels.push_back(sheet.pages()->eq()->bandText(i));
    for (QLabel* label : labels)
        EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::secondary(colorSchemeOf(label)))
            << label->text().toStdString();
}

TEST_F(AudioSettingsTest, CompressorAndGate) {
    addInputs(1);
    AudioInputSettingsView sheet(*state, *state, *state, *state, *state, MixerBusReading::inputMeters(*state), camA,
                                 AudioInputSettingsPage::compressor, nullptr);
    // The sheet has to be on screen first, because the gain reduction line runs only while its
    // page is shown.
    sheet.present();
    CompressorPage& compressor = *sheet.pages()->compressor();
    EXPECT_TRUE(compressor.gainReductionRunning()) << "the line redraws while the page is shown";
    // The ratio is stored in steps of a half: 1.20 goes down to 1 and 1.30 goes up to 1.5. A ratio
    // of 1 changes nothing, so both texts say that the compressor is off.
    struct Ratio {
        int slider;  // hundredths
        double stored;
        const char* shown;
        const char* line;
    } ratios[] = {{120, 1, "1:1 (off)", "Off"},
                  {130, 1.5, "1.5:1", "Turning it down by 0.0 dB now"},
                  {400, 4, "4:1", "Turning it down by 0.0 dB now"},
                  {2000, 20, "20:1", "Turning it down by 0.0 dB now"}};
    for (const auto& r : ratios) {
        compressor.ratioSlider()->setValue(r.slider);
        EXPECT_EQ(stored(camA).compressor.ratio, r.stored) << r.slider;
        EXPECT_EQ(text(compressor.ratioText()), r.shown);
        EXPECT_EQ(text(compressor.gainReductionLine()), r.line);
    }
    // The slider counts tenths of a decibel and the threshold is stored in whole ones: -20.4
    // becomes -20.
    compressor.thresholdSlider()->setValue(-204);
    EXPECT_EQ(stored(camA).compressor.thresholdDB, -20);
    EXPECT_EQ(text(compressor.thresholdText()), "\u221220 dB");
    compressor.thresholdSlider()->setValue(0);
    EXPECT_EQ(text(compressor.thresholdText()), "0 dB");

    // The page's enum value serves as the segment's index, so the order of the segments and of the
    // enum must stay the same.
    sheet.pageSelector()->chooseSegment(int(AudioInputSettingsPage::gate));
    EXPECT_FALSE(compressor.gainReductionRunning()) << "and stops once it is not";
    GatePage& gate = *sheet.pages()->gate();
    EXPECT_FALSE(gate.thresholdRow()->isEnabled()) << "the gate is off at first";
    gate.onSwitch()->click();
    EXPECT_TRUE(gate.thresholdRow()->isEnabled());
    // -79.6 dB in tenths, rounded to -80.
    gate.thresholdSlider()->setValue(-796);
    EXPECT_EQ(stored(camA).gate.thresholdDB, -80);
    EXPECT_EQ(text(gate.thresholdText()), "\u221280 dB");
    gate.onSwitch()->click();
    EXPECT_FALSE(gate.thresholdRow()->isEnabled());
    EXPECT_FALSE(stored(camA).gate.isOn);
    EXPECT_EQ(stored(camA).gate.thresholdDB, -80) << "the threshold is kept while off";
    // 20 is the last ratio the loop above set, before the move to the other page.
    EXPECT_EQ(stored(camA).compressor.ratio, 20) << "switching pages keeps every value";
    sheet.close();
}

TEST_F(AudioSettingsTest, SheetFooterFollowsTheMixAndTheCapture) {
    addInputs(2);
    AudioInputSettingsView sheet(*state, *state, *state, *state, *state, MixerBusReading::inputMeters(*state), camA,
                                 AudioInputSettingsPage::general, nullptr);
    EXPECT_EQ(sheet.size(), QSize(660, 460));
    EXPECT_EQ(sheet.title(), "Audio Settings — Cam A");
    // The note is hidden only while the mix applies, so this must hold for the next check to mean
    // anything.
    ASSERT_TRUE(state->switcherMixApplies());
    EXPECT_FALSE(sheet.note()->isVisibleTo(&sheet)) << "only Done while the mix applies";

    // Replaces the two inputs by one. The remaining input has the same id, so the sheet still
    // shows it and only the footer changes.
    addInputs(1);
    state.drain();
    EXPECT_TRUE(sheet.note()->isVisibleTo(&sheet));
    EXPECT_TRUE(sheet.note()->text().startsWith("With one input"));

    // A copy of the current status with one field altered, so nothing else about the engine
    // changes.
    EngineStatus capturing = state->engine();
    capturing.captureState = CaptureState::capturing();
    state->engine.set(capturing);
    state.drain();
    // There is still only one input, so both notes would fit; the one about the running recording
    // wins.
    EXPECT_TRUE(sheet.note()->text().startsWith("This recording runs straight from input 1"));
}

TEST_F(AudioSettingsTest, ARemovedInputLeavesTheNoticeAndAWorkingSheet) {
    addInputs(2);
    AudioInputSettingsView sheet(*state, *state, *state, *state, *state, MixerBusReading::inputMeters(*state), camB,
                                 AudioInputSettingsPage::eq, nullptr);
    sheet.present();
    EXPECT_FALSE(sheet.missingText()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.page(), AudioInputSettingsPage::eq);

    SwitcherState fewer = state->switcher();
    // Removes input B, the one this sheet was opened for. It stays in the stored settings, so the
    // notice must follow the switcher's state and not the settings.
    fewer.inputs.pop_back();
    state->switcher.set(fewer);
    state.drain();
    EXPECT_EQ(sheet.title(), "Audio Settings — Input");
    EXPECT_TRUE(sheet.missingText()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.missingText()->text(), "This input is no longer in the switcher.");
    // Changing pages must work without an input, and so must Done below.
    sheet.pageSelector()->chooseSegment(0);
    EXPECT_EQ(sheet.page(), AudioInputSettingsPage::general);
    sheet.doneButton()->click();
    EXPECT_FALSE(sheet.isPresented());
}

TEST_F(AudioSettingsTest, MetersReadSilenceWithoutAnEngine) {
    addInputs(1);
    AudioInputSettingsView sheet(*state, *state, *state, *state, *state, MixerBusReading::inputMeters(*state), camA,
                                 AudioInputSettingsPage::general, nullptr);
    GeneralPage& page = *sheet.pages()->general();
    for (MixerMeterView* meter : {page.preMeter(), page.postMeter()}) {
        ASSERT_NE(meter, nullptr);
        // The tick is given by hand because the sheet was never presented; the value must be right
        // without waiting for a timer.
        meter->refreshTick();
        // A minus sign and the infinity sign: silence has no finite level in decibels.
        EXPECT_EQ(meter->accessibleValueText().toStdString(), "\u2212\u221E");
        EXPECT_EQ(meter->size(), QSize(22, 240));
    }
    EXPECT_EQ(element(*page.preMeter())->text(QAccessible::Name), "Pre level");
}

}  // namespace
