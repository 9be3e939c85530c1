// The timeline canvas over the real model and engine coordinator recording the test pattern at
// 29.97 with a 4 s delay: a range dragged ahead of Program and removed never airs and the canvas
// draws it blanked; dragging the removal's end edge back puts those frames on air before
// Program reaches them; and its drawing carries the recording's thumbnails on the step, the
// tone's peaks in the audio lanes and Program's head where the clock says.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "ReplayFixture.h"
#include "DelayEndToEnd.h"
#include "delay/ProgramTimeline.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/timeline/TimelineCanvas.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineRenderer.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

class TimelineCanvasEndToEndTest : public test::ReplayFixture {
protected:
    std::string delayStatus() {
        const ProgramDelayStatus delay = state->programDelay();
        std::ostringstream text;
        text << "delay " << delay.state.displayWord() << ", program " << ::testing::PrintToString(delay.programFrame)
             << ", live " << ::testing::PrintToString(delay.liveFrame) << ", " << shown.frames().size() << " shown";
        return text.str();
    }
    void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }

    test::ShownFrames shown;
};

TEST_F(TimelineCanvasEndToEndTest, aRangeDraggedAheadOfProgramAndRemovedNeverAirsAndATrimPutsFramesBack) {
    AppSettings& settings = state->settings();
    settings.programDelayEnabled.set(true);
    settings.programStartsWhenBuilt.set(true);
    settings.programDelaySeconds.set(4);
    settings.minimumSafetySeconds.set(1);
    settings.snapCutsToPauses.set(false);
    const CaptureConfiguration configuration = selectPatternInput(FrameRate{1001, 30000});
    build();
    state->services.forceSet(coordinator);
    coordinator->startCapture(*settings.selectedDeviceID(), configuration);

    ASSERT_TRUE(drainUntil(
        [&] {
            coordinator->publishStatus();
            return state->engine().seriesID && coordinator->delayEngine() != nullptr;
        },
        30))
        << delayStatus();
    shown.watch(*coordinator->delayEngine());
    ASSERT_TRUE(drainUntil(
        [&] {
            stepStatusAndDelay();
            return state->programDelay().state == ProgramDelayState::onAir() && state->clocks.programFrame() &&
                   !shown.frames().empty();
        },
        30))
        << delayStatus();

    // A window the operator holds still: 600 frames ending well past live, one point a frame.
    const int64_t program = *state->clocks.programFrame();
    state->delayEditsModel.timelineFollowsLive.set(false);
    state->delayEditsModel.timelineRightEdge.set(program + 300);
    state->delayEditsModel.timelineZoomSeconds.set(600 * 1001 / 30000.0);
    TimelineInteraction interaction;
    TimelineCanvas canvas(*state, interaction, TimelineFraming::live);
    canvas.resize(628, 190);
    canvas.show();
    executor.drain();
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return canvas.paintCount() > 0 && canvas.geom().pxPerFrame == 1.0;
    }));
    const auto x = [&](int64_t frame) { return canvas.geom().x(frame); };

    // 1.5 s to 2 s ahead of Program: dragged with the range tool, then removed.
    const int64_t from = program + 45, last = program + 59;
    state->editTool.set(EditTool::range);
    send(canvas, QEvent::MouseButtonPress, QPointF(x(from), 80), Qt::LeftButton, Qt::LeftButton);
    send(canvas, QEvent::MouseMove, QPointF(x(program + 52), 80), Qt::NoButton, Qt::LeftButton);
    send(canvas, QEvent::MouseMove, QPointF(x(last), 80), Qt::NoButton, Qt::LeftButton);
    send(canvas, QEvent::MouseButtonRelease, QPointF(x(last), 80), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(state->delayEditsModel.editIn(), from);
    ASSERT_EQ(state->delayEditsModel.editOut(), last + 1);
    state->removeSelection(std::nullopt);
    ASSERT_EQ(coordinator->programTimeline()->removedFrames(FrameRange{from, last}), 15) << delayStatus();

    // The canvas draws the removal blanked to the canvas colour across the video lane.
    executor.drain();
    canvas.evaluate();
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return canvas.token() > 1;
    }));
    const QImage drawn = canvas.grab().toImage();
    const double videoY = canvas.freshScene().lanes.videoY + 6;
    const auto& look = AccessibilitySettings::current();
    const bool dark = look.values().appearance.value_or(colorSchemeOf(&canvas)) == ColorScheme::dark;
    const QColor blank = TimelinePalette::make({dark, look.increaseContrast()}).canvas;
    EXPECT_EQ(drawn.pixelColor(int(x(program + 50)), int(videoY)).rgb(), blank.rgb());

    // The end edge dragged back 8 frames with the pointer tool: those frames air again.
    state->editTool.set(EditTool::pointer);
    const int64_t edge = last + 1, to = edge - 8;
    send(canvas, QEvent::MouseMove, QPointF(x(edge), 80), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(canvas.cursor().shape(), Qt::SizeHorCursor);
    send(canvas, QEvent::MouseButtonPress, QPointF(x(edge), 80), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(interaction.trim());
    send(canvas, QEvent::MouseMove, QPointF(x(to), 80), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(interaction.trimTo(), to);
    send(canvas, QEvent::MouseButtonRelease, QPointF(x(to), 80), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(interaction.trim());
    ASSERT_GT(*state->clocks.programFrame(), program - 1);
    EXPECT_EQ(coordinator->programTimeline()->removedFrames(FrameRange{from, last}), 7) << delayStatus();

    ASSERT_TRUE(drainUntil(
        [&] {
            stepStatusAndDelay();
            const auto frames = shown.frames();
            return !frames.empty() && *std::max_element(frames.begin(), frames.end()) >= edge + 30;
        },
        30))
        << delayStatus();

    // The recording's own pictures and sound in the drawing: the thumbnails the canvas asked for
    // when it came on screen stand on multiples of the step and show the pattern's colours, and
    // the audio lanes carry the tone's peaks.
    TimelineDrawCache cache;
    TimelineDrawList list;
    const auto drawnOf = [&](TimelineDrawOp::Kind kind) {
        std::vector<const TimelineDrawOp*> ops;
        for (const TimelineDrawOp& op : list)
            if (op.kind == kind && (kind != TimelineDrawOp::Kind::fillBars || !op.bars.empty())) ops.push_back(&op);
        return ops;
    };
    ASSERT_TRUE(drainUntil(
        [&] {
            stepStatusAndDelay();
            canvas.evaluate();
            TimelineRenderer renderer(canvas.freshScene(), cache, {true, false}, fontMeasure());
            list = renderer.draw();
            return !drawnOf(TimelineDrawOp::Kind::image).empty() && drawnOf(TimelineDrawOp::Kind::fillBars).size() == 2;
        },
        30))
        << delayStatus();
    const int64_t step = canvas.freshScene().thumbStep();
    for (const TimelineDrawOp* op : drawnOf(TimelineDrawOp::Kind::image)) {
        EXPECT_EQ(canvas.geom().frame(op->rect.left()) % step, 0) << op->rect.left();
        int coloured = 0;
        const QImage picture = op->image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80) ++coloured;
            }
        EXPECT_GT(coloured, picture.width() * picture.height() / 10) << "the pattern's colour bars";
    }
    // Program's head stands where the clock says.
    const TimelineScene& scene = canvas.freshScene();
    ASSERT_EQ(scene.program, state->clocks.programFrame());
    TimelineRenderer renderer(scene, cache, {true, false}, fontMeasure());
    const auto heads = renderer.heads();
    const auto onAir = std::find_if(heads.begin(), heads.end(), [](const TimelineHead& h) { return h.label == "On Air"; });
    ASSERT_NE(onAir, heads.end());
    EXPECT_DOUBLE_EQ(onAir->px, canvas.geom().x(*state->clocks.programFrame()));
    for (const TimelineDrawOp* op : drawnOf(TimelineDrawOp::Kind::fillBars)) {
        double tallest = 0;
        for (const QRectF& bar : op->bars) tallest = std::max(tallest, bar.height());
        EXPECT_GT(tallest, 2.0) << "the tone's peaks";
    }
    const auto frames = shown.frames();
    EXPECT_EQ(test::ShownFrames::countIn(frames, from, to), 0u) << ::testing::PrintToString(frames);
    EXPECT_GT(test::ShownFrames::countIn(frames, to, edge), 0u) << ::testing::PrintToString(frames);
    EXPECT_GT(test::ShownFrames::countIn(frames, from - 15, from), 0u);
}

}  // namespace
}  // namespace velmorant
