// The Outputs page over the real model and engine coordinator recording the test pattern, with a
// simulated playout card, the simulated NDI runtime and this program's three offscreen screens:
// each showing lists the cards present then, the card plays Program at its format with its
// reference state, the NDI sender shows its name and receivers, a name typed with pauses is
// applied once, and the Display list names the screens.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "CoordinatorFixture.h"
#include "OutputPageWorld.h"
#include "ViewTestSupport.h"
#include "devices/decklink/DeckLinkPlayout.h"
#include "devices/decklink/SimulatedDeckLink.h"
#include "devices/ndi/NDIRuntime.h"
#include "devices/ndi/NDISimulatedRuntime.h"
#include "ui/kit/SettingsRows.h"
#include "ui/outputs/QScreenDirectory.h"
#include "ui/settingsviews/NDIOutputSection.h"
#include "ui/settingsviews/OutputSettings.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// Runs the page, the model, the engine coordinator and a simulated card together, so a click must
// travel through the stored settings to the coordinator and come back as status in the model and
// text on the page. The constructor plugs the card and stores the settings before build(), then
// gives the coordinator to the model as its services. A test calls showPage when its starting
// state is ready. Changes that arrive later are awaited with tickUntil, which publishes the
// coordinator's status and runs the event loop before it checks.
class OutputSettingsEndToEnd : public test::CoordinatorFixture {
protected:
    OutputSettingsEndToEnd() {
        // The order matters to the tests: the page lists the card's modes after Same as Program,
        // so 1080i59.94 is entry 1. The second mode is the one that matches the 1080p59.94
        // pattern.
        card = decklink::SimulatedDeckLink::makeOutput(
            "DeckLink Mini Monitor 4K", 0x5150,
            {decklink::SimulatedMode::hd1080i5994(), decklink::SimulatedMode::hd1080p5994()});
        api->plug(card);
        backend = std::make_shared<DeckLinkOutputBackend>(api);
        // Set before build(), so the coordinator plays through the same backend that showPage asks
        // for modes.
        hardwareOutputs = backend;
        AppSettings& settings = state->settings();
        settings.codec.set(RecordingCodec::proRes422Proxy);
        settings.monitorInputsWhenIdle.set(false);
        // The pattern device becomes the capture input, and the sync carries that stored choice to
        // the engine before anything records.
        settings.selectedDeviceID.set(state->mockProvider->patternDevice()->info().id);
        state->syncEngineInputFromSettings();
        build();
        state->services.forceSet(coordinator);
    }
    ~OutputSettingsEndToEnd() override {
        // The page goes first: it was made from references to the model and settings, and the
        // steps below still change settings and run the event loop.
        page.reset();
        if (coordinator) {
            coordinator->stopCapture();
            // The stop is not taken as immediate: status is published until the capture state is
            // no longer active, and then the outputs are taken down.
            tickUntil([&] { return !state->engine().captureState.isActive(); });
            // With the page gone nobody passes a stored change on, so each output gets its default
            // settings and the coordinator is told by hand.
            state->settings().hardwareOutput.set({});
            coordinator->hardwareOutputChanged();
            state->settings().ndiOutput.set({});
            coordinator->ndiOutputChanged();
        }
    }

    bool tickUntil(const std::function<bool()>& done) {
        return drainUntil([&] {
            coordinator->publishStatus();
            QCoreApplication::processEvents();
            return done();
        });
    }

    void showPage() {
        SettingsPageEnvironment environment = world.environment();
        // The lambda owns a copy of the shared pointer, so a mode question that is still running
        // keeps the backend alive and does not reach into the fixture.
        environment.outputModes = [backend = backend](const std::string& id, HardwareOutputConnection connection) {
            return backend->modes(id, connection);
        };
        // The screens as the Output Window finds them.
        environment.screens = std::make_shared<QScreenDirectory>();
        page = std::make_unique<OutputSettings>(*state, state->settings(), *state, *state, *state, environment);
        page->resize(720, 1000);
        page->show();
    }

    void record() {
        state->startCapture();
        // Waits for the format as well as the capturing state, because Same as Program needs
        // Program's format. An ASSERT in a helper ends only the helper, so the calling test goes
        // on after a failure here.
        ASSERT_TRUE(tickUntil([&] {
            return state->engine().captureState.kind() == CaptureState::Kind::capturing && state->engine().format;
        })) << state->engine().captureState.message();
    }

    std::shared_ptr<decklink::SimulatedDeckLinkApi> api = std::make_shared<decklink::SimulatedDeckLinkApi>();
    std::shared_ptr<decklink::SimulatedDeckLink> card;
    std::shared_ptr<DeckLinkOutputBackend> backend;
    test::OutputPageWorld world;
    std::unique_ptr<OutputSettings> page;
};

TEST_F(OutputSettingsEndToEnd, TheCardPlaysProgramAtItsFormatWithItsReferenceAndCounts) {
    record();
    showPage();
    ASSERT_TRUE(tickUntil([&] { return page->devicePicker()->findText("DeckLink Mini Monitor 4K") >= 0; }));
    // A single card is listed but not chosen on the operator's behalf.
    EXPECT_EQ(page->devicePicker()->currentText(), "Choose\u2026");

    // Switched on with no device stored, the output fails, and the reason comes back through the
    // model to the page's failure line.
    page->hardwareToggle()->click();
    ASSERT_TRUE(tickUntil([&] { return page->hardwareFailure()->isVisibleTo(page.get()); }));
    EXPECT_EQ(page->hardwareFailure()->text(), "Choose an output device in Settings \u203A Outputs.");

    const int index = page->devicePicker()->findText("DeckLink Mini Monitor 4K");
    page->devicePicker()->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it.
    Q_EMIT page->devicePicker()->activated(index);
    ASSERT_TRUE(tickUntil([&] { return state->hardwareOutput().state == HardwareOutputStatus::State::running; }))
        << state->hardwareOutput().failure;
    // Same as Program: the card's mode for the pattern's 1080p59.94.
    EXPECT_EQ(page->formatPicker()->currentText(), "Same as Program (1080p59.94)");
    // The modes arrive on their own schedule, later than the running state may. Both of the card's
    // modes must be there before entry 1 can be read.
    ASSERT_TRUE(tickUntil([&] { return page->modes().size() == 2; }));
    EXPECT_EQ(page->formatPicker()->itemText(1), "1080i59.94");
    EXPECT_FALSE(page->hardwareFailure()->isVisibleTo(page.get()));
    EXPECT_EQ(page->hardwareStatusText()->text(), "Playing 1080p59.94 \u00B7 Reference locked");
    card->simulatedOutput->advance(3);
    ASSERT_TRUE(tickUntil([&] { return state->hardwareOutput().framesScheduled > 0; }));
    // The counts depend on timing, so no fixed numbers are expected: the label is compared with
    // the model's own status.
    const HardwareOutputStatus status = state->hardwareOutput();
    EXPECT_EQ(page->hardwareFramesText()->text(),
              QString("Late %1 \u00B7 Dropped %2 \u00B7 Clock corrections %3")
                  .arg(status.framesLate)
                  .arg(status.framesDropped)
                  .arg(status.driftCorrections));
}

TEST_F(OutputSettingsEndToEnd, EachShowingListsThePlayoutCardsPresentThen) {
    showPage();
    ASSERT_TRUE(tickUntil([&] { return state->hardwareOutputDevices().size() == 1; }));
    EXPECT_EQ(state->hardwareOutputDevices()[0].name, "DeckLink Mini Monitor 4K");
    EXPECT_EQ(page->devicePicker()->currentText(), "Choose\u2026");

    // A card plugged while the page is open shows at its next showing, after the first one.
    const auto second =
        decklink::SimulatedDeckLink::makeOutput("UltraStudio 4K Mini", 0x6160, {decklink::SimulatedMode::hd1080p2997()});
    api->plug(second);
    page->hide();
    page->show();
    ASSERT_TRUE(tickUntil([&] { return state->hardwareOutputDevices().size() == 2; }));
    QStringList listed;
    for (int i = 0; i < page->devicePicker()->count(); ++i) listed << page->devicePicker()->itemText(i);
    // The fixed entry comes first, then the cards in the order they were plugged in.
    EXPECT_EQ(listed, (QStringList{"Choose\u2026", "DeckLink Mini Monitor 4K", "UltraStudio 4K Mini"}));

    // Every card gone: the page says so.
    api->unplug(second);
    api->unplug(card);
    page->hide();
    page->show();
    ASSERT_TRUE(tickUntil([&] { return state->hardwareOutputDevices().empty(); }));
    EXPECT_EQ(page->devicePicker()->itemText(0), "No output device found");
}

TEST_F(OutputSettingsEndToEnd, TheNDISenderShowsItsNameAndATypedNameIsAppliedOnce) {
    NDISimulatedRuntime::install();
    // The simulated runtime counts only if it was installed before the process first probed for
    // NDI. If another test got there first, this one is skipped instead of failing.
    if (!NDIRuntime::loaded()) GTEST_SKIP() << "NDI was probed without the simulated runtime in this process";
    // The simulated runtime is shared by the whole process, so traces of earlier tests are
    // cleared.
    NDISimulatedRuntime::shared().reset();
    showPage();
    NDIOutputSection* ndi = page->ndiSection();
    ndi->toggle()->click();
    ASSERT_TRUE(tickUntil([&] { return state->ndiOutput().state == OutputState::running(); }))
        << state->ndiOutput().state.failure;
    const std::string first = NDISimulatedRuntime::shared().fullName("Velmorant Vazaro");
    EXPECT_EQ(ndi->statusText()->text(), QString::fromStdString(first) + " \u00B7 no receivers");

    int stores = 0;
    const Connection counting = state->settings().ndiOutput.connect([&](const auto&) { ++stores; });
    QLineEdit* field = ndi->nameField();
    field->setFocus();
    field->selectAll();
    // Backspace over the selection empties the field, which is an edit too, yet the empty name
    // must not be stored.
    QTest::keyClick(field, Qt::Key_Backspace);
    for (QChar key : QString("Stage")) {
        // Five letters 600 ms apart take 3000 ms in all, longer than the 1000 ms wait, but no
        // single pause reaches it: each key starts the wait again.
        world.clock.advance(600);
        QTest::keyClicks(field, QString(key));
    }
    // 999 ms after the last letter nothing is stored; one more millisecond completes the 1000 and
    // stores the whole name once.
    world.clock.advance(999);
    EXPECT_EQ(stores, 0);
    world.clock.advance(1);
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(state->settings().ndiOutput().name, "Stage");
    const std::string renamed = NDISimulatedRuntime::shared().fullName("Stage");
    // The stored name also has to reach the sender that is already running.
    ASSERT_TRUE(tickUntil([&] { return state->ndiOutput().sourceName == renamed; }));
    EXPECT_EQ(ndi->statusText()->text(), QString::fromStdString(renamed) + " \u00B7 no receivers");
}

TEST_F(OutputSettingsEndToEnd, TheDisplayListNamesThisProgramsScreens) {
    showPage();
    QComboBox* displays = page->displayPicker();
    // One fixed entry plus three screens.
    ASSERT_EQ(displays->count(), 4);
    EXPECT_EQ(displays->itemText(0), "Any display but this one");
    QStringList names;
    for (int i = 1; i < displays->count(); ++i) names << displays->itemText(i);
    // The order of the screens is not under test. Sorting puts capitals before small letters, so
    // eDP-1 comes last.
    names.sort();
    EXPECT_EQ(names, (QStringList{"DP-2", "HDMI-1", "eDP-1"}));
    const int hdmi = displays->findText("HDMI-1");
    displays->setCurrentIndex(hdmi);
    Q_EMIT displays->activated(hdmi);
    EXPECT_EQ(state->settings().outputDisplayID(), "HDMI-1");
}

}  // namespace
}  // namespace velmorant
