/*
 * Builds the headphone device menu over a fake device list and a recording chooser, and triggers
 * its actions in code without showing it. Data goes round in a circle: a triggered action saves a
 * device in the chooser, and the next open() reads that choice back as the checked item.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "audio/qt/ListenOnMenu.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "audio/support/RecordingMonitorOutputChooser.h"
#include "support/QtApplicationEnvironment.h"

using namespace velmorant;

namespace {

// Menus are widgets: they need a QApplication.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment<QApplication>);

// The order of the members matters: devices is built from directory, and the menu comes last so
// that it is destroyed before the chooser and devices its items work with.
struct MenuFixture : testing::Test {
    std::shared_ptr<test::FakeAudioOutputDirectory> directory = std::make_shared<test::FakeAudioOutputDirectory>();
    AudioDevices devices{directory};
    test::RecordingMonitorOutputChooser chooser;
    std::unique_ptr<QMenu> menu;

    MenuFixture() {
        directory->defaultDevice = directory->add("builtin", "Built-in Audio");
        directory->add("usb-headset", "USB Headset");
    }
    /// Builds the menu afresh, as opening it does.
    QList<QAction*> open() {
        // Deletes the menu of the previous call, so a list of actions from an earlier open() is
        // stale from here on.
        menu = std::make_unique<QMenu>();
        addListenOnMenuItems(*menu, chooser, devices);
        return menu->actions();
    }
    static std::vector<std::string> checked(const QList<QAction*>& actions) {
        std::vector<std::string> texts;
        for (QAction* a : actions)
            if (a->isChecked()) texts.push_back(a->text().toStdString());
        return texts;
    }
};

}  // namespace

TEST_F(MenuFixture, ShowsTheChoicesWithOneCheckAndChoosesADevice) {
    auto actions = open();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text().toStdString(), "This Computer's Output (Built-in Audio)");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[3]->text().toStdString(), "USB Headset");
    EXPECT_EQ(checked(actions), std::vector<std::string>{"This Computer's Output (Built-in Audio)"});
    // This policy allows a group with nothing checked, which the menu needs while the chosen
    // device is absent.
    EXPECT_EQ(actions[0]->actionGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::ExclusiveOptional);

    actions[3]->trigger();
    EXPECT_EQ(chooser.saved, (std::vector<std::optional<std::string>>{"usb-headset"}));
    actions = open();
    EXPECT_EQ(checked(actions), std::vector<std::string>{"USB Headset"});

    // The checked item stays checked and saves nothing.
    actions[3]->trigger();
    // In such a group Qt unchecks a checked action that is triggered again, so the check has to be
    // put back.
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_EQ(chooser.saved.size(), 1u);
}

TEST_F(MenuFixture, AnAbsentChoiceChecksNothingAndShowsTheNote) {
    chooser.uid = "usb-headset";
    directory->unplug("usb-headset");
    auto actions = open();
    // The default output, a separator, the one device left, a second separator and the note.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(checked(actions).empty());
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text().toStdString(), "The chosen device is not connected: playing on this computer's output");
    EXPECT_FALSE(actions[4]->isEnabled());

    // The chooser still holds the uid, so the returning device is checked without a new choice.
    directory->add("usb-headset", "USB Headset");
    EXPECT_EQ(checked(open()), std::vector<std::string>{"USB Headset"});
}
