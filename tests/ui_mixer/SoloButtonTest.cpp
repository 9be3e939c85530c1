// The solo button: a left click runs the caller's action, a right click opens the choice of the
// headphone output and never solos.
#include <memory>
#include <optional>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "audio/AudioDevices.h"
#include "audio/MonitorOutputChooser.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "ui/mixer/SoloButton.h"

namespace velmorant {
namespace {

// Checks the solo button's two mouse paths against a fake output directory and this chooser, which
// just remembers the device it was given. A right click builds a menu from the listed devices,
// hands it to `presentMenu`, and the picked entry ends in the chooser as a device id. A left click
// only runs the callback that counts presses. The button's lit state and output name are set from
// outside, and its texts and colour follow them.
class Chooser final : public MonitorOutputChooser {
public:
    std::optional<std::string> monitorOutputDeviceUID() const override { return uid; }
    void setMonitorOutputDevice(const std::optional<std::string>& chosen) override {
        uid = chosen;
        ++sets;
    }
    std::optional<std::string> uid;
    int sets = 0;
};

TEST(SoloButtonWidget, LeftClickSolosRightClickChoosesWhereToListen) {
    int presses = 0;
    SoloButton button("Wide", false, [&] { ++presses; });
    button.resize(button.sizeHint());
    button.show();
    EXPECT_EQ(button.sizeHint(), QSize(20, 18));
    // Checked before an output name is set, so this is the fallback wording; the last tooltip
    // check expects the name in its place.
    EXPECT_TRUE(button.toolTip().contains("on this computer's output"));
    auto directory = std::make_shared<test::FakeAudioOutputDirectory>();
    directory->add("phones", "Studio Headphones");
    auto devices = std::make_shared<AudioDevices>(directory);
    Chooser chooser;
    button.setListenOn(devices, &chooser);
    button.setOutputName("Studio Headphones");

    std::unique_ptr<QMenu> opened;
    // Takes ownership of the menu instead of popping it up, so the test needs no real popup and
    // the entries stay alive until one is triggered.
    button.presentMenu = [&](std::unique_ptr<QMenu> menu) { opened = std::move(menu); };
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, button.rect().center(), button.mapToGlobal(button.rect().center()));
    // sendEvent() delivers at once, so `opened` is filled when it returns.
    QCoreApplication::sendEvent(&button, &rightClick);
    ASSERT_TRUE(opened);
    EXPECT_EQ(presses, 0) << "the right click never solos";
    QAction* phones = nullptr;
    for (QAction* action : opened->actions())
        if (action->text().contains("Studio Headphones")) phones = action;
    ASSERT_NE(phones, nullptr);
    phones->trigger();
    // The entry is found by its visible name, but the chooser has to receive the device's id.
    EXPECT_EQ(chooser.uid, "phones");

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    button.setOn(true);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), "Solo Wide");
    EXPECT_EQ(access->text(QAccessible::Value), "On");
    EXPECT_TRUE(button.toolTip().startsWith("Solo is on: you hear Wide on Studio Headphones"));
    const QImage lit = test::grabbed(button);
    EXPECT_TRUE(test::near(lit.pixelColor(3, 9), SoloButton::colour(), 16));
}

}  // namespace
}  // namespace velmorant
