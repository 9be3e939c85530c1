// The overlay bar over the real model and engine coordinator, with a test-pattern picture at
// 29.97 on Program: a lower third written in the title editor for slot 1 and put on air with a
// click changes the Program store's picture in the lower third and nowhere above it; a second
// click takes it off and the bare pattern is back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "CoordinatorFixture.h"
#include "ViewTestSupport.h"
#include "settings/DefaultsStore.h"
#include "program/ProgramBus.h"
#include "capture/TestPatternGenerator.h"
#include "program/CpuProgramCompositor.h"
#include "program/titles/QtTitleRenderer.h"
#include "ui/overlays/OverlayBar.h"
#include "ui/overlays/OverlayTile.h"
#include "ui/overlays/TitleEditorSheet.h"

namespace velmorant {
namespace {

class OverlayOnProgramEndToEndTest : public test::CoordinatorFixture {
protected:
    OverlayOnProgramEndToEndTest() { titles = std::make_shared<QtTitleRenderer>(); }

    /// Frame 0 of the test pattern at 640 × 360 and 29.97, as BGRA (the picture overlays draw on).
    DisplayFrame patternFrame() {
        CaptureFormat format;
        format.width = 640;
        format.height = 360;
        format.frameRate = FrameRate(1001, 30000);
        format.pixelFormat = CapturePixelFormat::yuv422_8bit;
        TestPatternGenerator generator(format, false);
        auto yuv = PixelBuffer::create(PixelFormat::uyvy422, 640, 360);
        generator.draw(yuv->data(), yuv->stride(), 0, "00:00:00;00", "12:00:00", "Pattern", false);
        ProgramFrame frame;
        frame.pixelBuffer = yuv;
        frame.format = format;
        CpuProgramCompositor converter;
        DisplayFrame bgra;
        bgra.pixelBuffer = converter.render(std::nullopt, frame, TransitionStyle::dissolve(0), 1.0);
        bgra.format = format;
        bgra.format.pixelFormat = CapturePixelFormat::bgra8;
        return bgra;
    }

    /// Rows [from, to) of the Program store's picture differ from `bare`'s.
    bool rowsDiffer(const PixelBuffer& bare, int from, int to) {
        const auto shown = coordinator->programBus()->outputStore()->frame();
        if (!shown || !shown->pixelBuffer) return false;
        const PixelBuffer& picture = *shown->pixelBuffer;
        for (int y = from; y < to; ++y)
            if (std::memcmp(picture.data() + size_t(y) * picture.stride(), bare.data() + size_t(y) * bare.stride(),
                            bare.rowBytes()) != 0)
                return true;
        return false;
    }
};

TEST_F(OverlayOnProgramEndToEndTest, ALowerThirdSavedAndPutOnAirDrawsOverProgramAndComesOffAgain) {
    build();
    state->services.forceSet(coordinator);
    executor.drain();
    const DisplayFrame bare = patternFrame();
    ASSERT_NE(bare.pixelBuffer, nullptr);
    coordinator->programBus()->submitFrame(bare, ProgramSource::live);
    ASSERT_FALSE(rowsDiffer(*bare.pixelBuffer, 0, 360));

    OverlayBar bar(*state);
    bar.show();
    OverlayTile* tile = bar.tile(1);
    // Cut on and off, so the picture changes at once.
    auto trigger = [&](const QString& text) {
        const auto menu = tile->makeMenu();
        for (QAction* action : menu->actions())
            if (action->text() == text) action->trigger();
    };
    trigger("Fade On and Off");
    ASSERT_FALSE(state->overlaySetting(1).fades);
    trigger("New Title\u2026");
    ASSERT_NE(bar.titleSheet(), nullptr);
    QTest::keyClicks(bar.titleSheet()->line1Field(), "Ann Lee");
    QTest::keyClicks(bar.titleSheet()->line2Field(), "Host");
    QTest::keyClick(bar.titleSheet()->line2Field(), Qt::Key_Return);
    executor.drain();
    ASSERT_FALSE(rowsDiffer(*bare.pixelBuffer, 0, 360)) << "saved, not yet on air";

    QTest::mouseClick(tile, Qt::LeftButton);
    executor.drain();
    ASSERT_EQ(state->overlaysOn(), std::set<int>{1});
    EXPECT_TRUE(rowsDiffer(*bare.pixelBuffer, 250, 340)) << "the lower third shows on Program";
    EXPECT_FALSE(rowsDiffer(*bare.pixelBuffer, 0, 200)) << "nothing above it changed";
    EXPECT_EQ(tile->look().badge, "ON");

    QTest::mouseClick(tile, Qt::LeftButton);
    executor.drain();
    EXPECT_TRUE(state->overlaysOn().empty());
    EXPECT_FALSE(rowsDiffer(*bare.pixelBuffer, 0, 360)) << "the bare pattern is back";
}

}  // namespace
}  // namespace velmorant
