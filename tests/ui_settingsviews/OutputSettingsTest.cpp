// The Outputs page over a test model and fake engines: what each control stores and
// when it tells the engines, the modes asked off the main thread (a stale answer dropped), the
// Display picker's choice made twice, and stored values no option stands for.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>

#include "OutputDevices.h"
#include "OutputPageWorld.h"
#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/OutputSettings.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Page = OutputSettings;
using State = HardwareOutputStatus::State;
using test::card;
using test::mode;

// Tests the Outputs page alone, with a model the test sets by hand, a world that supplies devices,
// modes and screens, and services that log their calls. A choice on a control goes from the page
// into the settings and, when services are present, on to the log; the tests check both ends. The
// model starts without services, and withServices adds them before or after the page is made.
// Devices and modes may arrive after the page is shown, so tests wait for them with devicesArrive
// and modesArrive before reading the pickers.
std::vector<QString> entries(QComboBox* picker) {
    std::vector<QString> result;
    for (int i = 0; i < picker->count(); ++i) result.push_back(picker->itemText(i));
    return result;
}

// Acts as a user's pick: the index is set and activated is emitted by hand, since setting the
// index does not emit it. The signal goes out even when the index stays the same, which lets tests
// choose one entry twice.
void choose(QComboBox* picker, const QString& label) {
    const int index = picker->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
}

// Gives an empty text when Qt has no accessible interface for the widget, so a comparison fails
// instead of crashing.
QString accessibleText(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

class OutputSettingsPageTest : public testing::Test {
protected:
    OutputSettingsPageTest() {
        // Card a has two modes and card b one, so the number of modes is enough to tell whose
        // answer the page holds.
        world.modes["a"] = {mode(7, "1080p59.94"), mode(9, "1080i59.94")};
        world.modes["b"] = {mode(3, "720p50")};
        // Card a has no HDMI and 8 channels; card b has 2 channels. The connector and channel
        // tests rest on these differences.
        world.devices = {card("a", "DeckLink Duo 2", true, false, 8), card("b", "UltraStudio", true, true, 2)};
        // The engines publish the devices they list into the model.
        services->listHardwareOutputDevices = [this] {
            // Counts the questions, so tests can tell one listing for each showing from none or
            // too many.
            ++world.deviceQueries;
            state->hardwareOutputDevices.set(world.devices);
        };
    }

    // The caller owns the page. Held in a local variable, it goes before the fixture's model and
    // world, which it was built on.
    std::unique_ptr<Page> shownPage() {
        auto page = std::make_unique<Page>(*state, state->settings(), *state, *state, *state, world.environment());
        page->resize(700, 900);
        page->show();
        return page;
    }
    void withServices() { state->services.set(services); }
    /// Wait (generously) for what the page asked for off the main thread.
    bool modesArrive(Page& page, size_t count) {
        // Waiting runs the event loop, which an answer from another thread needs to reach the
        // page. Only the number of modes is compared, not their names.
        return QTest::qWaitFor([&] { return page.modes().size() == count; }, 10000);
    }
    bool devicesArrive(Page& page) {
        // UltraStudio is the last device in the world's list, so finding it means the whole list
        // is in the picker.
        return QTest::qWaitFor([&] { return page.devicePicker()->findText("UltraStudio") >= 0; }, 10000);
    }

    test::FakeAppState state;
    test::OutputPageWorld world;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
};

TEST_F(OutputSettingsPageTest, WithoutEnginesChangesAreOnlySavedAndNothingIsAsked) {
    HardwareOutputSettings stored;
    stored.deviceID = "a";
    state->settings().hardwareOutput.set(stored);
    auto page = shownPage();
    page->hardwareToggle()->click();
    EXPECT_TRUE(state->settings().hardwareOutput().enabled);
    // With no device known the channel picker still offers 8, and the choice is stored although
    // nobody can be told.
    choose(page->channelPicker(), "8");
    EXPECT_EQ(state->settings().hardwareOutput().audioChannels, 8);
    EXPECT_EQ(world.deviceQueries, 0);
    EXPECT_TRUE(world.modeQueries.empty());
    // The model lists no devices, but device a is stored, so the picker adds an entry that stands
    // for it.
    EXPECT_EQ(entries(page->devicePicker()), (std::vector<QString>{"No output device found", "Not connected"}));
    EXPECT_EQ(entries(page->formatPicker()).size(), 1u) << "only Same as Program";
}

TEST_F(OutputSettingsPageTest, ShowingRefreshesTheDevicesAndChoosingADeviceClearsTheModeAndLoadsItsModes) {
    withServices();
    HardwareOutputSettings stored;
    stored.enabled = true;
    stored.deviceID = "a";
    // Mode 9 is card a's 1080i59.94, which the picker can show as selected once the modes have
    // arrived.
    stored.modeID = 9;
    state->settings().hardwareOutput.set(stored);
    auto page = shownPage();
    ASSERT_TRUE(devicesArrive(*page));
    ASSERT_TRUE(modesArrive(*page, 2));
    EXPECT_EQ(page->formatPicker()->currentText(), "1080i59.94");
    // A card without HDMI shows it disabled; its 8 channels offer 2 and 8.
    auto* connectors = qobject_cast<QStandardItemModel*>(page->connectorPicker()->model());
    // The connector is disabled as an item of the picker's model, so it stays listed but cannot be
    // chosen.
    EXPECT_FALSE(connectors->item(2)->isEnabled());
    EXPECT_TRUE(connectors->item(1)->isEnabled());
    // Card a's limit of 8 leaves out 16.
    EXPECT_EQ(entries(page->channelPicker()), (std::vector<QString>{"2", "8"}));

    // Showing the page has already called the services; clearing the log leaves just the calls
    // that the choice makes.
    services->clearCalls();
    AppSettings& settings = state->settings();
    int saves = 0;
    const Connection counting = settings.hardwareOutput.connect([&](const auto&) { ++saves; });
    choose(page->devicePicker(), "UltraStudio");
    EXPECT_EQ(saves, 2) << "the device, then the cleared mode";
    EXPECT_EQ(settings.hardwareOutput().deviceID, "b");
    EXPECT_EQ(settings.hardwareOutput().modeID, std::nullopt);
    // Two writes but one call: the engines are told once, after the device and its cleared mode
    // are both stored.
    EXPECT_EQ(services->count("hardwareOutputChanged"), 1u);
    ASSERT_TRUE(modesArrive(*page, 1));
    EXPECT_EQ(entries(page->formatPicker())[1], "720p50");
    // An empty modeID is what index 0 stands for, so clearing the old card's mode moves the picker
    // here. Mode 9 would mean nothing on card b.
    EXPECT_EQ(page->formatPicker()->currentIndex(), 0) << "back on Same as Program";

    // The entry already chosen writes and calls nothing.
    saves = 0;
    // The helper emits activated even for the current entry, so it is the page that must notice
    // nothing changed. A needless call would disturb the engines for no change.
    services->clearCalls();
    choose(page->devicePicker(), "UltraStudio");
    choose(page->formatPicker(), page->formatPicker()->itemText(0));
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(services->calls().empty());
}

TEST_F(OutputSettingsPageTest, EachShowingAsksTheEnginesForTheDevicesAndThePickerFollowsTheModel) {
    auto page = shownPage();
    EXPECT_EQ(world.deviceQueries, 0) << "no engines: nothing to ask";
    // Engines that arrive while the page is shown are asked at once.
    withServices();
    // The page watches the model's services, so it asks without being shown again.
    EXPECT_EQ(world.deviceQueries, 1);
    ASSERT_TRUE(devicesArrive(*page));
    // Devices are present but none is stored, so the list starts with a prompt.
    EXPECT_EQ(entries(page->devicePicker()), (std::vector<QString>{"Choose\u2026", "DeckLink Duo 2", "UltraStudio"}));
    page->hide();
    page->show();
    EXPECT_EQ(world.deviceQueries, 2);

    // The list the engines publish later is what the picker offers, in its order.
    state->hardwareOutputDevices.set({card("b", "UltraStudio"), card("c", "DeckLink 8K Pro")});
    // The picker takes the model's list as it is: card a is gone, and no question to the engines
    // was needed.
    EXPECT_EQ(entries(page->devicePicker()),
              (std::vector<QString>{"Choose\u2026", "UltraStudio", "DeckLink 8K Pro"}));
    state->hardwareOutputDevices.set({});
    EXPECT_EQ(entries(page->devicePicker()), (std::vector<QString>{"No output device found"}));
}

TEST_F(OutputSettingsPageTest, AStaleModesAnswerIsDropped) {
    withServices();
    std::mutex gate;
    // Locked before the page exists, so the question for card a's SDI waits inside the lambda
    // until the test lets it go.
    std::unique_lock held(gate);
    // Atomic because it is raised where the modes are asked, off the main thread, and read here on
    // the main thread.
    std::atomic<int> staleAsked{0};
    SettingsPageEnvironment environment = world.environment();
    environment.outputModes = [&](const std::string& deviceID, HardwareOutputConnection connection) {
        // The answer for the first card's SDI comes only after the page moved on to another card.
        if (deviceID == "a" && connection == HardwareOutputConnection::sdi) {
            ++staleAsked;
            std::lock_guard wait(gate);
            // Three modes, a number no other answer has, so a stale answer that got through would
            // show in the count.
            return std::vector<HardwareOutputMode>{mode(1, "stale"), mode(2, "stale"), mode(3, "stale")};
        }
        return world.modes[deviceID];
    };
    HardwareOutputSettings stored;
    stored.deviceID = "a";
    state->settings().hardwareOutput.set(stored);
    // Made after the gate, the counter and the environment, which its questions use by reference,
    // so it is destroyed before them.
    Page page(*state, state->settings(), *state, *state, *state, environment);
    page.show();
    ASSERT_TRUE(devicesArrive(page));
    // The first question is not for SDI, so it passes the gate and brings card a's two modes.
    ASSERT_TRUE(modesArrive(page, 2));
    choose(page.connectorPicker(), "SDI");
    // The SDI question must really be under way before the device changes; otherwise there might
    // be no late answer to drop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return staleAsked == 1; }, 10000));
    choose(page.devicePicker(), "UltraStudio");
    // Card b's question never takes the gate. Releasing it here lets the old answer arrive while
    // the page already wants card b's.
    held.unlock();
    ASSERT_TRUE(modesArrive(page, 1));
    // Both answers have been delivered by now; only the current key's counts.
    QTest::qWait(50);
    // One mode, not three: an answer is kept only if it belongs to the device and connector now
    // chosen.
    ASSERT_EQ(page.modes().size(), 1u);
    EXPECT_EQ(page.modes()[0].name, "720p50");
}

TEST_F(OutputSettingsPageTest, StoredValuesNoOptionStandsForShowNoSelectionAndStayStored) {
    withServices();
    HardwareOutputSettings stored;
    stored.deviceID = "b";
    // None of the stored values can be offered: card b has just mode 3 and 2 channels, and no
    // screen is called DP-9.
    stored.modeID = 4242;
    stored.audioChannels = 16;
    state->settings().hardwareOutput.set(stored);
    state->settings().outputDisplayID.set("DP-9");
    auto page = shownPage();
    ASSERT_TRUE(devicesArrive(*page));
    ASSERT_TRUE(modesArrive(*page, 1));
    // -1 and not 0, because index 0 would claim that Same as Program is stored.
    EXPECT_EQ(page->formatPicker()->currentIndex(), -1);
    EXPECT_EQ(page->channelPicker()->currentIndex(), -1);
    EXPECT_EQ(page->displayPicker()->currentIndex(), -1);
    // The whole struct is compared, to show that filling the pickers wrote nothing back.
    EXPECT_EQ(state->settings().hardwareOutput(), stored);
    EXPECT_EQ(state->settings().outputDisplayID(), "DP-9");

    // A display unplugged while chosen: it stays stored and shows no selection.
    state->settings().outputDisplayID.set("HDMI-1");
    // The setting holds the display's ID, while the picker shows its name.
    EXPECT_EQ(page->displayPicker()->currentText(), "Studio Monitor");
    world.screens->unplug("HDMI-1");
    EXPECT_EQ(entries(page->displayPicker()), (std::vector<QString>{"Any display but this one", "Built-in Display"}));
    // Losing the screen must not fall back to the first entry, which would look like a choice the
    // operator made.
    EXPECT_EQ(page->displayPicker()->currentIndex(), -1);
    EXPECT_EQ(state->settings().outputDisplayID(), "HDMI-1");
}

TEST_F(OutputSettingsPageTest, TheStatusRowsShowTheOutputAndChangeTextInPlace) {
    auto page = shownPage();
    EXPECT_FALSE(page->hardwareStatusText()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->hardwareFailure()->isVisibleTo(page.get()));

    HardwareOutputStatus running;
    running.state = State::running;
    running.modeName = "1080p59.94";
    running.reference = "Not locked";
    // No services are needed: the rows follow the status set in the model.
    state->hardwareOutput.set(running);
    EXPECT_TRUE(page->hardwareStatusText()->isVisibleTo(page.get()));
    // The reference text is worked into the sentence, so Not locked appears in small letters after
    // Reference.
    EXPECT_EQ(page->hardwareStatusText()->text(), "Playing 1080p59.94 \u00B7 Reference not locked");
    EXPECT_EQ(page->hardwareFramesText()->text(), "Late 0 \u00B7 Dropped 0 \u00B7 Clock corrections 0");

    HardwareOutputStatus failed;
    failed.state = State::failed;
    failed.failure = "The output device is not connected.";
    state->hardwareOutput.set(failed);
    // The failure takes the place of the playing line, so a stopped output does not seem to be
    // running.
    EXPECT_FALSE(page->hardwareStatusText()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->hardwareFailure()->isVisibleTo(page.get()));
    EXPECT_EQ(page->hardwareFailure()->text(), "The output device is not connected.");
}

TEST_F(OutputSettingsPageTest, ADisplayChosenAgainMovesTheOpenWindowAgain) {
    withServices();
    auto page = shownPage();
    services->clearCalls();
    choose(page->displayPicker(), "Studio Monitor");
    EXPECT_EQ(state->settings().outputDisplayID(), "HDMI-1");
    EXPECT_EQ(services->count("outputWindowChanged"), 0u) << "the window is closed: only stored";

    // Set straight in the model, which adds no call to the log; the list compared below therefore
    // holds just the two choices.
    state->settings().showOutputWindow.set(true);
    choose(page->displayPicker(), "Studio Monitor");
    // The stored display does not change here, yet the call is made again. This differs from the
    // device picker, where repeating a choice does nothing.
    choose(page->displayPicker(), "Studio Monitor");
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"outputWindowChanged(false)", "outputWindowChanged(false)"}));

    choose(page->displayPicker(), "Any display but this one");
    EXPECT_EQ(state->settings().outputDisplayID(), std::nullopt);
    // An absent key stands for no particular display. Checking the defaults themselves shows that
    // the key was removed.
    EXPECT_FALSE(state->settings().defaults()->object("outputDisplayID").has_value()) << "absent, not an empty text";
}

TEST_F(OutputSettingsPageTest, TheOutputWindowSwitchTogglesThroughTheModel) {
    withServices();
    auto page = shownPage();
    page->outputWindowToggle()->click();
    EXPECT_TRUE(state->settings().showOutputWindow());
    EXPECT_TRUE(page->outputWindowToggle()->isChecked());
    EXPECT_EQ(services->count("outputWindowChanged"), 1u);
    // Checks just the beginning, since the description goes on after it.
    EXPECT_TRUE(accessibleText(page->outputWindowToggle(), QAccessible::Description)
                    .startsWith("Output Window (Ctrl+Shift+F). Show Program full screen"))
        << accessibleText(page->outputWindowToggle(), QAccessible::Description).toStdString();
}

TEST_F(OutputSettingsPageTest, RecordProgramIsLockedWhileRecording) {
    auto page = shownPage();
    QCheckBox* toggle = page->recordProgramToggle();
    for (CaptureState capture : {CaptureState::starting(), CaptureState::capturing(), CaptureState::reconnecting()}) {
        // Changed in place, so the page has to follow the model's announcement while it is open.
        state->engine.mutate([&](EngineStatus& engine) { engine.captureState = capture; });
        EXPECT_FALSE(toggle->isEnabled());
        // While locked, the description gives the reason in place of the usual help.
        EXPECT_EQ(accessibleText(toggle, QAccessible::Description),
                  "Stop recording to change where and how Velmorant Vazaro records.");
    }
    // A capture that ended in an error is not recording, so it unlocks the switch just as idle
    // does.
    for (CaptureState capture : {CaptureState::idle(), CaptureState::error("Signal lost")}) {
        state->engine.mutate([&](EngineStatus& engine) { engine.captureState = capture; });
        EXPECT_TRUE(toggle->isEnabled());
        EXPECT_EQ(toggle->toolTip(), "Record Program. Writes Program as it aired beside each recording.");
    }
    // The setting is on by default, so one click turns it off.
    toggle->click();
    EXPECT_FALSE(state->settings().recordProgramOutput());
}

}  // namespace
}  // namespace velmorant
