// The Recording page over a test model: a typed buffer through the buffer rule, the cautions
// following the model, the codec labels' per-hour figures for the engine's or the fallback
// format, and the memory budget stored as typed.

#include <cstdint>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "../ui_delay/DelayTestModel.h"
#include "app/DelayDiskEstimate.h"
#include "control/RecordingActions.h"
#include "format/UIFormat.h"
#include "PageTestSupport.h"
#include "ui/kit/SettingsRows.h"
#include "ui/recordingsetup/RecordingSetupSection.h"
#include "ui/settingsviews/RecordingSettings.h"
#include "ui/settingsviews/SettingsControls.h"
#include "ui/settingsviews/model/RecordingSettingsRules.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

// The buffer rule shows in the stored figures: with a 30 s delay a typed 60 becomes 150, with a 45
// s delay 165, so the minimum lies 120 s above the longer delay. The cases run in order on one
// page, and each reuses the model state the previous one left.
TEST(RecordingSettingsTest, TypedBufferGoesThroughTheRuleAndTheRowShowsTheStoredValue) {
    test::DelayTestModel m;  // delay on at 30 s, not running yet
    // Starting at 1800 makes sure that the 150 below comes from the commit and not from a value
    // already stored.
    m.settings().bufferDurationSeconds.set(1800);
    RecordingSettings page(m.state);
    page.show();
    test::commitTyped(page.bufferRow(), "60");
    EXPECT_EQ(m.settings().bufferDurationSeconds(), 150);
    // The expected text is formatted in the field's own locale, so the check holds whatever locale
    // the test runs under.
    EXPECT_EQ(page.bufferRow()->field()->text(), NumberRow::format(150, page.bufferRow()->field()->locale()));

    // A delay running longer than the setting sets the minimum.
    m.setDelay(ProgramDelayState::onAir(), 45);
    // Without a running delay in the figures the minimum would still follow the 30 s setting, and
    // the 165 below would test the wrong case.
    ASSERT_TRUE(m.state.delayFigures().runningDelaySeconds());
    test::commitTyped(page.bufferRow(), "60");
    EXPECT_EQ(m.settings().bufferDurationSeconds(), 165);

    // While recording a smaller buffer comes back as the one drawn.
    m.settings().bufferDurationSeconds.set(1800);
    // 900 is well above the 165 minimum, so if it is refused the reason can only be the capture in
    // progress, not the delay.
    m.setCapture(CaptureState::capturing());
    test::commitTyped(page.bufferRow(), "900");
    EXPECT_EQ(m.settings().bufferDurationSeconds(), 1800);
    EXPECT_EQ(page.bufferRow()->toolTip(), "Custom buffer. While recording it can only be raised; it applies at once.");
}

TEST(RecordingSettingsTest, TheSetupIsMadeOnceByItsSourcesAndTheBufferGoesToTheirActions) {
    test::DelayTestModel m;  // delay on at 30 s, not running yet
    m.settings().bufferDurationSeconds.set(1800);
    // Declared before the actions that log into it and the page that calls them, so it outlives
    // both.
    std::vector<std::string> calls;
    test::RecordingActions actions(calls);
    const RecordingSettingsSources model = RecordingSettingsSources::of(m.state);
    std::vector<RecordingSetupSection*> made;
    // Everything but the actions comes from the model, so the page reads real values while its
    // writes end in the log. The factory captures by reference, so the model sources and the list
    // must outlive the page.
    RecordingSettings page({actions, model.status, model.delay, model.recording, model.settings, model.watch, [&] {
                                made.push_back(model.makeSetup());
                                return made.back();
                            }});
    // Stops here on an empty list, because front() below would be undefined.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(page.setupSection(), made.front());
    // The list holds plain pointers. Being inside the page's widget tree is what gets the setup
    // section deleted, together with the page.
    EXPECT_TRUE(page.isAncestorOf(made.front()));
    EXPECT_EQ(made.front()->title(), "Recording");

    page.show();
    test::commitTyped(page.bufferRow(), "60");
    EXPECT_EQ(calls, std::vector<std::string>{"setBufferDuration"});
    // These actions note the call and store nothing. A page that wrote the setting itself would
    // show up here as a value other than 1800.
    EXPECT_EQ(m.settings().bufferDurationSeconds(), 1800);
    EXPECT_EQ(page.bufferRow()->field()->text(), NumberRow::format(1800, page.bufferRow()->field()->locale()))
        << "the row shows the stored buffer, which the actions left as it was";
    // Showing the page and committing a value must not ask the factory for a second setup section.
    EXPECT_EQ(made.size(), 1u);
}

TEST(RecordingSettingsTest, ShortBufferCautionAndShortageLineFollowTheModel) {
    test::DelayTestModel m;  // delay on at 30 s
    // 140 s is longer than the 30 s delay but under the 150 s the buffer rule gives for it, which
    // is enough for the caution.
    m.settings().bufferDurationSeconds.set(140);
    // A fresh model knows no free space: the drive lacks room for the delay.
    RecordingSettings page(m.state);
    // Asserted because the warning is dereferenced below for the text comparison.
    ASSERT_TRUE(m.state.delayDiskEstimate(30).warning);
    // The page is never shown in this test, so isVisible() would be false for any child.
    // isVisibleTo asks whether the child would appear if the page did.
    EXPECT_TRUE(page.shortBufferCaution()->isVisibleTo(&page));
    EXPECT_TRUE(page.shortageCaution()->isVisibleTo(&page));
    EXPECT_EQ(page.shortageCaution()->text().toStdString(), *m.state.delayDiskEstimate(30).warning);

    // The status is copied, changed and set back whole, so the disk figures are the one difference
    // the page can react to.
    EngineStatus roomy = m.state.engine();
    // 2^50 bytes free of 2^51. The cast is needed because shifting a plain int that far is
    // undefined.
    roomy.disk.freeBytes = int64_t(1) << 50;
    roomy.disk.capacityBytes = int64_t(1) << 51;
    m.state.engine.set(roomy);
    EXPECT_FALSE(page.shortageCaution()->isVisibleTo(&page)) << "the probe found room";
    EXPECT_TRUE(page.shortBufferCaution()->isVisibleTo(&page));

    // The buffer is still 140 s, so it is the delay switch alone that hides the caution. The
    // footer goes on naming the 30 s setting.
    m.settings().programDelayEnabled.set(false);
    EXPECT_FALSE(page.shortBufferCaution()->isVisibleTo(&page));
    EXPECT_EQ(page.bufferFooter()->text().contains("shorter than the 30 s program delay"), true);
}

TEST(RecordingSettingsTest, CodecLabelsUseTheEngineFormatElseTheFallbackFormat) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    RecordingSettings page(*state);
    SettingsPicker<RecordingCodec>* picker = page.codecPicker();
    ASSERT_EQ(picker->count(), 6);
    // No engine format has been set yet, so the labels must be worked out from the settings' mock
    // format.
    const std::vector<QString> fallback = RecordingSettingsRules::codecLabels(s.mockFormat());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(picker->itemText(i), fallback[size_t(i)]);
    const int64_t hqHour = estimatedBytesPerSecond(RecordingCodec::proRes422HQ, s.mockFormat()) * 3600;
    // One label is built by hand from bytes per second times 3600, so the picker is not checked
    // solely against the function that makes its labels.
    EXPECT_EQ(picker->itemText(0), "ProRes 422 HQ \u2014 " + QString::fromStdString(DelayDiskEstimate::shortBytes(hqHour)) +
                                       " per hour");
    EXPECT_TRUE(picker->itemText(5).startsWith("H.264 (all-intra) \u2014 "));

    CaptureFormat small = s.mockFormat();
    small.width = 1280;
    small.height = 720;
    // The page already exists, so the picker has to relabel its entries when the engine status
    // changes.
    state->engine.mutate([&](EngineStatus& status) { status.format = small; });
    const std::vector<QString> engine = RecordingSettingsRules::codecLabels(small);
    // Equal label lists would let the loop below pass even if the picker had ignored the engine's
    // format.
    ASSERT_NE(engine, fallback) << "the two formats must give different figures";
    for (int i = 0; i < 6; ++i) EXPECT_EQ(picker->itemText(i), engine[size_t(i)]);

    // With each input's recording off the picker is disabled and the value stays.
    s.inputRecordingCodec.set(RecordingCodec::proRes422LT);
    // The click flips the toggle, so the check below relies on recording of inputs being on in
    // fresh settings.
    page.recordInputsToggle()->click();
    EXPECT_FALSE(s.recordInputs());
    EXPECT_FALSE(picker->isEnabled());
    EXPECT_EQ(s.inputRecordingCodec(), RecordingCodec::proRes422LT);
    EXPECT_EQ(picker->currentIndex(), 2);
}

TEST(RecordingSettingsTest, SegmentLabelsAndTheMemoryBudgetStoredAsTyped) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    RecordingSettings page(*state);
    page.show();
    QStringList labels;
    for (int i = 0; i < page.segmentPicker()->count(); ++i) labels << page.segmentPicker()->itemText(i);
    EXPECT_EQ(labels, QStringList({"2 s", "4 s", "6 s", "10 s", "15 s", "30 s"}));
    // 7 lies between the entries 6 and 10. It must be neither rounded to one of them nor written
    // back by the picker.
    s.segmentDurationSeconds.set(7);
    EXPECT_EQ(page.segmentPicker()->currentIndex(), -1) << "a value outside the list shows no entry";
    EXPECT_EQ(s.segmentDurationSeconds(), 7);

    struct Case {
        const char* typed;
        int64_t stored;
    };
    // The page bounds nothing: what parses is stored, and the engine answers for what it cannot use.
    for (const Case& c : {Case{"2048", 2048}, Case{"-5", -5}, Case{"0", 0}, Case{"1048576", 1048576},
                          Case{"99999999999", 99999999999}, Case{"9223372036854775807", INT64_MAX}}) {
        // The last case is 2^63 - 1, which a double cannot hold: it would round up to 2^63. It
        // comes through unchanged only if the digits are read as an integer.
        test::commitTyped(page.ramBudgetRow(), QString::fromUtf8(c.typed));
        EXPECT_EQ(s.ramRingBudgetMB(), c.stored) << c.typed;
    }
}

}  // namespace
}  // namespace velmorant
