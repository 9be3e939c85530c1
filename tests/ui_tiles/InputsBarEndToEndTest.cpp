// The inputs bar over the real model and engine coordinator, with test-pattern inputs of the
// mock family: a click on a tile makes the running switcher publish it as Preview and its border
// turns green; the add menu offers a third pattern under "Mock", which joins as a tile showing
// its picture; "Remove Input" takes it away again.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPointer>
#include <QTest>

#include "MenuOutline.h"
#include "SwitcherFixture.h"
#include "ViewTestSupport.h"
#include "ui/kit/model/Theme.h"
#include "ui/tiles/AddInputMenu.h"
#include "ui/tiles/AddInputTile.h"
#include "ui/tiles/InputsBar.h"
#include "capture/MockCaptureDevice.h"
#include "settings/AppSettings.h"
#include "capture/CaptureDeviceManager.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

class InputsBarEndToEndTest : public test::SwitcherFixture {
protected:
    InputsBarEndToEndTest() {
        state->settings().inputsStartInPreview.set(false);
        state->settings().recordInputs.set(false);
        state->settings().monitorInputsWhenIdle.set(true);
    }
    /// The tile's picture has something other than black in it.
    static bool showsAPicture(const InputTile& tile) {
        const QImage& image = tile.surface().image();
        if (image.isNull()) return false;
        for (int x = 0; x < image.width(); x += 7)
            if (QColor(image.pixel(x, image.height() / 2)).lightness() > 40) return true;
        return false;
    }
};

TEST_F(InputsBarEndToEndTest, ClickPreviewsAddTheThirdPatternAndRemoveIt) {
    auto third = std::make_shared<test::OtherCamera>(std::make_shared<MockCaptureDevice>(
        MockCaptureDevice::Source::testPattern(), state->settings().captureConfiguration().format));
    listed->set({pattern, second, third});
    state->deviceManager->refresh();
    buildSwitching();
    // The model's actions reach the engines through its services.
    state->services.forceSet(coordinator);
    const auto cam2 = save("Cam 2", second->info().id);
    coordinator->restartMonitor();
    ASSERT_TRUE(drainUntil([&] { return switcher() && state->switcher().inputs.size() >= 2; }));

    QWidget window;
    window.resize(900, 120);
    auto* bar = new InputsBar(*state, &window);
    bar->setGeometry(0, 0, 900, 72);
    window.show();
    ASSERT_TRUE(drainUntil([&] {
        bar->tick();
        return bar->tiles().size() >= 2 && showsAPicture(*bar->tiles()[0]);
    })) << "input 1's pattern shows live in its tile";
    ASSERT_NE(bar->addTile(), nullptr);

    // The add menu offers the third pattern under "Mock"; choosing it adds its tile.
    QMenu* menu = bar->addTile()->menu();
    bar->addTile()->rebuildMenu();
    const QStringList lines = test::outline(*menu);
    const int mock = int(lines.indexOf("[Mock]"));
    ASSERT_GE(mock, 0) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines.value(mock + 1), "Other Camera");
    test::actionNamed(*menu, "Other Camera")->trigger();
    ASSERT_TRUE(drainUntil([&] { return bar->tiles().size() == 3 && state->switcherInputCount() == 3; }));
    InputTile* added = bar->tiles()[2];
    ASSERT_TRUE(drainUntil([&] {
        bar->tick();
        return showsAPicture(*added);
    })) << "the new input's pattern shows; store " << bool(added->values().store) << " capturing "
        << third->isCapturing() << " failure " << added->values().facts.input.failure.value_or("-") << " sequence "
        << (added->values().store ? added->values().store->sequence() : 0) << " image " << added->surface().image().isNull();

    // A click on a tile puts it on Preview: the switcher publishes it, the border turns green.
    const Uuid addedID = added->values().facts.input.id;
    QTest::mouseClick(added, Qt::LeftButton, {}, added->rect().center());
    ASSERT_TRUE(drainUntil([&] { return state->switcher().previewID == addedID; }));
    EXPECT_EQ(switcher()->state().previewID, addedID);
    ASSERT_TRUE(added->values().facts.isPreview);
    EXPECT_TRUE(test::near(added->grab().toImage().pixelColor(added->width() / 2, 0), Theme::program(), 24));

    InputTile* two = bar->tile(cam2.id);
    ASSERT_NE(two, nullptr);
    QTest::mouseClick(two, Qt::LeftButton, {}, two->rect().center());
    ASSERT_TRUE(drainUntil([&] { return state->switcher().previewID == cam2.id; }));
    EXPECT_TRUE(test::near(two->grab().toImage().pixelColor(two->width() / 2, 0), Theme::program(), 24));

    // "Remove Input" takes the third away.
    QPointer<InputTile> gone = added;
    auto tileMenu = added->buildMenu();
    test::actionNamed(*tileMenu, "Remove Input")->trigger();
    tileMenu.reset();
    ASSERT_TRUE(drainUntil([&] { return bar->tiles().size() == 2; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(bar->tile(addedID), nullptr);
}

}  // namespace
}  // namespace velmorant
