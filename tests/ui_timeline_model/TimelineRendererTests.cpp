/*
 * Checks the timeline renderer through the list of drawing operations it returns, so no pixels are
 * compared. A test fills the inputs of a `Fixture`, builds a scene from them at a chosen scale,
 * draws it and filters the list by kind, text or colour; expected positions come from the scene's
 * own `x()` and lanes. A scene is built again after its inputs change, while the draw cache lives
 * in the fixture and is shared by all draws of one test. Most tests use one point per frame, so
 * that frame counts read as points.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "TimelineRendererFixture.h"
#include "WaveformFixture.h"
#include "delay/ProgramTimeline.h"
#include "media/WaveformStore.h"
#include "recording/SignalGapStore.h"
#include "timeline/TimelineDataSource.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/model/TimelineRenderer.h"

namespace velmorant {
namespace {

using Kind = TimelineDrawOp::Kind;
using Dash = TimelineDrawOp::Dash;
using test::Fixture;
using test::fakeMeasure;
using test::marker;
using test::renderRate;

// Allows one step per 8-bit channel, since colours with a fractional opacity can round differently
// on their way into an operation.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1 && std::abs(a.alpha() - b.alpha()) <= 1;
}

// Keeps the drawing order, so the first or last match in a test is the one drawn first or last.
std::vector<TimelineDrawOp> where(const TimelineDrawList& list, const std::function<bool(const TimelineDrawOp&)>& test) {
    std::vector<TimelineDrawOp> found;
    for (const auto& op : list)
        if (test(op)) found.push_back(op);
    return found;
}
// Symbols and texts share the `text` field, so the kind must be checked as well as the name.
std::vector<TimelineDrawOp> symbols(const TimelineDrawList& list, const std::string& name) {
    return where(list, [&](const TimelineDrawOp& op) { return op.kind == Kind::symbol && op.text == name; });
}
// Compares the whole text: "Building" doesn't match "Building · recording paused", which the span
// label test depends on.
std::vector<TimelineDrawOp> texts(const TimelineDrawList& list, const std::string& text) {
    return where(list, [&](const TimelineDrawOp& op) { return op.kind == Kind::text && op.text == text; });
}
// Finds plain rectangles; the blanked area of removed ranges is a `fillPath` and isn't among them.
std::vector<TimelineDrawOp> fills(const TimelineDrawList& list, const QColor& color) {
    return where(list, [&](const TimelineDrawOp& op) { return op.kind == Kind::fillRect && near(op.color, color); });
}
// One operation can carry many lines in a single path, so tests count path elements as well as
// operations. A straight line has two, a move and a line.
std::vector<TimelineDrawOp> strokes(const TimelineDrawList& list, const QColor& color) {
    return where(list, [&](const TimelineDrawOp& op) { return op.kind == Kind::strokePath && near(op.color, color); });
}

// The appearance is given as dark, then increased contrast. Contrast moves the lanes and raises
// opacities, such as 0.14 to 0.28 for the automatic cut fill, but leaves the dark canvas alone.
TEST(TimelinePalette, rolesFollowTheAppearanceAndContrast) {
    const auto dark = TimelinePalette::make({true, false});
    const auto light = TimelinePalette::make({false, false});
    const auto darkMore = TimelinePalette::make({true, true});
    const auto lightMore = TimelinePalette::make({false, true});
    EXPECT_EQ(dark.canvas, QColor(28, 28, 30));
    EXPECT_EQ(light.canvas, QColor(255, 255, 255));
    EXPECT_EQ(darkMore.canvas, dark.canvas);
    EXPECT_EQ(dark.videoLane, QColor(44, 44, 46));
    EXPECT_EQ(darkMore.videoLane, QColor(58, 58, 60));
    EXPECT_EQ(light.videoLane, QColor(242, 242, 247));
    EXPECT_EQ(lightMore.videoLane, QColor(229, 229, 234));
    EXPECT_EQ(dark.audioLane, QColor(36, 36, 38));
    EXPECT_EQ(darkMore.audioLane, QColor(44, 44, 46));
    EXPECT_EQ(light.audioLane, QColor(247, 247, 250));
    EXPECT_EQ(lightMore.audioLane, QColor(242, 242, 247));
    EXPECT_NEAR(dark.removedEdge.alphaF(), 0.55, 0.01);
    EXPECT_NEAR(lightMore.removedEdge.alphaF(), 0.8, 0.01);
    // `rgb()` ignores the opacity, which the line above has checked.
    EXPECT_EQ(lightMore.removedEdge.rgb(), qRgb(0, 0, 0));
    EXPECT_NEAR(dark.autoCutFill.alphaF(), 0.14, 0.01);
    EXPECT_NEAR(darkMore.autoCutFill.alphaF(), 0.28, 0.01);
    EXPECT_NEAR(lightMore.hatch.alphaF(), 0.16, 0.01);
    EXPECT_NEAR(light.expiringFill.alphaF(), 0.14, 0.01);
    EXPECT_NEAR(lightMore.expiringFill.alphaF(), 0.28, 0.01);
    EXPECT_EQ(dark.selectionOpacity, 0.22);
    EXPECT_EQ(light.selectionOpacity, 0.26);
    EXPECT_EQ(dark.wide(), 1);
    EXPECT_EQ(darkMore.wide(), 1.5);
    EXPECT_EQ(darkMore.strong(), 2);
}

// The three ranges lie on either side of the limits for a symbol (15 points) and for a length
// below it (45 points). The end frame isn't part of a removal: 300 to 345 is 45 frames, 45 points
// and 1.5 s.
TEST(TimelineRenderer, aRemovedRangeIsBlankedWithDashedEdgesAndMarkedByWidth) {
    Fixture f;
    f.remove(100, 114);  // 14 points: no symbol
    f.remove(200, 215);  // 15: symbol at the middle
    f.remove(300, 345);  // 45: symbol raised, length below
    const TimelineScene s = f.scene(1);
    const auto list = f.draw(s);
    const auto pal = TimelinePalette::make(f.appearance);
    const double videoMiddle = s.lanes.videoY + s.lanes.videoHeight / 2;

    const auto blank = where(list, [&](const TimelineDrawOp& op) { return op.kind == Kind::fillPath && op.color == pal.canvas; });
    ASSERT_EQ(blank.size(), 1u);
    // All three ranges share one path, whose coordinates start at the first range and are shifted
    // into place by `offset`. Its box is 345 − 100 = 245 points wide and covers the gaps between
    // the ranges too.
    EXPECT_EQ(blank[0].offset, QPointF(s.x(100), 0));
    EXPECT_EQ(blank[0].path->boundingRect(), QRectF(0, s.lanes.videoY, 245, s.lanes.bottom() - s.lanes.videoY));
    const auto edges = strokes(list, pal.removedEdge);
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(edges[0].dash, Dash::dash3on2off);
    EXPECT_EQ(edges[0].offset, QPointF(s.x(100), 0));

    const auto scissors = symbols(list, "scissors");
    ASSERT_EQ(scissors.size(), 2u);
    EXPECT_EQ(scissors[0].center, QPointF(s.x(200) + 7.5, videoMiddle));
    EXPECT_EQ(scissors[1].center, QPointF(s.x(300) + 22.5, videoMiddle - 8));
    EXPECT_TRUE(near(scissors[0].color, pal.removedGlyph));
    const auto length = texts(list, "\u22121.5 s");
    ASSERT_EQ(length.size(), 1u);
    EXPECT_EQ(length[0].center, QPointF(s.x(300) + 22.5, videoMiddle + 8));
    EXPECT_TRUE(symbols(list, "pause.fill").empty());
}

// Both removals are 30 points wide, so the tint and the symbol can differ just because of who made
// the cut. Each symbol is centred, at frames 115 and 215.
TEST(TimelineRenderer, automaticRemovalsAreTintedAndPausedOperatorCutsAreNot) {
    Fixture f;
    f.remove(100, 130, true);
    f.remove(200, 230);
    const TimelineScene s = f.scene(1);
    const auto list = f.draw(s);
    const auto pal = TimelinePalette::make(f.appearance);
    const auto tint = fills(list, pal.autoCutFill);
    ASSERT_EQ(tint.size(), 1u);
    EXPECT_EQ(tint[0].rect, QRectF(s.x(100), s.lanes.videoY, 30, s.lanes.bottom() - s.lanes.videoY));
    ASSERT_EQ(symbols(list, "pause.fill").size(), 1u);
    EXPECT_EQ(symbols(list, "pause.fill")[0].center.x(), s.x(115));
    ASSERT_EQ(symbols(list, "scissors").size(), 1u);
    EXPECT_EQ(symbols(list, "scissors")[0].center.x(), s.x(215));
}

TEST(TimelineRenderer, gapsStayVisibleAtSmallScalesAndCarrySymbolsOnlyWhenWide) {
    Fixture f;
    auto& gaps = *f.data->gaps;
    // Without signal: frame 100 alone, 300…318 (19 frames) and 400…417 (18); 200…202 skipped.
    for (int64_t frame = 0; frame < 500; ++frame) {
        // A skipped frame is one that is not recorded at all, as opposed to one recorded as having
        // no signal.
        if (frame >= 200 && frame < 203) continue;
        gaps.record(frame, !(frame == 100 || (frame >= 300 && frame < 319) || (frame >= 400 && frame < 418)));
    }
    const QColor noSignal = withOpacity(TimelinePalette::make(f.appearance).canvas, 0.55);

    // At 0.05 points per frame every run is narrower than a point.
    auto small = f.draw(f.scene(0.05));
    // The widest run is 19 × 0.05 = 0.95 points and the single frame 0.05, yet each has to be
    // drawn at least a point wide or it could vanish.
    const auto runs = fills(small, noSignal);
    ASSERT_EQ(runs.size(), 3u);
    for (const auto& run : runs) EXPECT_GE(run.rect.width(), 1);
    const auto skipped = strokes(small, Theme::caution());
    ASSERT_EQ(skipped.size(), 1u);
    // Frames from 500 on were not recorded either; the path holds no more than the one gap needs,
    // so footage after the last recorded frame doesn't count as skipped.
    EXPECT_EQ(skipped[0].path->elementCount(), 4);
    EXPECT_TRUE(symbols(small, "antenna.radiowaves.left.and.right.slash").empty());
    EXPECT_TRUE(symbols(small, "exclamationmark.triangle.fill").empty());

    // At one point per frame: the 19-frame run is wider than 18 points, the 18-frame one is not.
    const auto wide = f.draw(f.scene(1));
    const auto antennas = symbols(wide, "antenna.radiowaves.left.and.right.slash");
    ASSERT_EQ(antennas.size(), 1u);
    // The middle of the 19-frame run, 9.5 points from its left edge.
    EXPECT_DOUBLE_EQ(antennas[0].center.x(), f.scene(1).x(300) + 9.5);
    // At ten points per frame the three skipped frames are 30 points wide.
    EXPECT_EQ(symbols(f.draw(f.scene(10, {0, 500})), "exclamationmark.triangle.fill").size(), 1u);
}

TEST(TimelineRenderer, markersAreThinnedFromTheNewestAndTheSelectedOneIsCircled) {
    struct Case {
        int64_t olderFrame;
        size_t drawn;
    };
    // At 7 points apart the older marker gives way to the newer, at 8 both are drawn. The colours
    // tell which one stayed: red is the newer at frame 500 and must be there in both cases.
    for (const Case& c : {Case{493, 1}, Case{492, 2}}) {
        Fixture f;
        f.in.markers = {marker(c.olderFrame, "#00FF00"), marker(500)};
        const auto list = f.draw(f.scene(1));
        const auto lines = strokes(list, withOpacity(QColor(255, 0, 0), 0.35));
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(strokes(list, withOpacity(QColor(0, 255, 0), 0.35)).size(), c.drawn - 1) << c.olderFrame;
        // One symbol with its halo per drawn marker.
        const auto flags = symbols(list, "flag.fill");
        EXPECT_EQ(flags.size(), c.drawn) << c.olderFrame;
        for (const TimelineDrawOp& flag : flags) EXPECT_TRUE(flag.halo.isValid());
    }

    Fixture f;
    // The colour can't be parsed, so the marker has to fall back to the theme's marker colour, for
    // its symbol and its circle alike.
    const ReplayMarker selected = marker(600, "not a colour");
    f.in.markers = {selected};
    f.in.selectedMarkerID = selected.id;
    const TimelineScene s = f.scene(1);
    const auto list = f.draw(s);
    const auto flags = symbols(list, "flag.fill");
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags.back().color, Theme::marker());
    EXPECT_EQ(flags.back().center, QPointF(s.x(600), 12));
    const auto circle = where(list, [&](const TimelineDrawOp& op) {
        // The circle is 14 points across and centred on the symbol, whose middle is at height 12:
        // 5 + 7.
        return op.kind == Kind::strokePath && op.color == Theme::marker() && op.path->boundingRect() == QRectF(s.x(600) - 7, 5, 14, 14);
    });
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_EQ(circle[0].lineWidth, 1.5);
}

TEST(TimelineRenderer, theEditSelectionAndTheReplayPointsAreTintedOnlyWhenTheyMakeASpan) {
    const QColor editTint = withOpacity(Theme::caution(), 0.22);
    const QColor replayTint = withOpacity(Theme::replay(), 0.16);
    {
        Fixture f;
        f.in.editIn = 100;
        const TimelineScene s = f.scene(2);
        const auto list = f.draw(s);
        const auto tint = fills(list, editTint);
        ASSERT_EQ(tint.size(), 1u);
        EXPECT_EQ(tint[0].rect.left(), s.x(100));
        // With an In point alone the edit selection covers that one frame, which is 2 points at
        // this scale. The replay points below behave differently and get no tint until both are
        // set.
        EXPECT_EQ(tint[0].rect.width(), 2);
        const auto lines = strokes(list, Theme::caution());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].path->elementCount(), 2);
        EXPECT_EQ(texts(list, "In").size(), 1u);
        EXPECT_TRUE(texts(list, "Out").empty());
    }
    struct Case {
        std::optional<int64_t> in, out;
        bool tinted;
        size_t brackets;
    };
    // An Out before the In gives no tint but keeps both brackets; In and Out on the same frame
    // make a span of one frame, which is tinted.
    for (const Case& c : {Case{100, std::nullopt, false, 1}, Case{100, 90, false, 2}, Case{100, 150, true, 2},
                          Case{100, 100, true, 2}}) {
        Fixture f;
        f.in.replayFocus = true;
        f.in.inPoint = c.in;
        f.in.outPoint = c.out;
        const TimelineScene s = f.scene(1);
        const auto list = f.draw(s);
        // Dereferencing `c.in` is valid because each case sets it; `out` may be empty and prints
        // as −1.
        EXPECT_EQ(fills(list, replayTint).size(), c.tinted ? 1u : 0u) << *c.in << " " << c.out.value_or(-1);
        const auto brackets = strokes(list, Theme::replay());
        ASSERT_EQ(brackets.size(), 1u);
        // Both brackets are in one path, with four elements each.
        EXPECT_EQ(size_t(brackets[0].path->elementCount()), 4 * c.brackets);
    }
}

TEST(TimelineRenderer, frameTicksFromSevenPointsAndTheOldestFrameLineOnceTheBufferIsTrimmed) {
    // The ticks have no colour of their own to search for, so they are recognised by their box:
    // from the top of the video lane to 4 points below it.
    const auto frameTicks = [](const TimelineDrawList& list, const TimelineScene& s) {
        return where(list, [&](const TimelineDrawOp& op) {
            return op.kind == Kind::strokePath && op.path->boundingRect().top() == s.lanes.videoY &&
                   op.path->boundingRect().bottom() == s.lanes.videoY + 4;
        });
    };
    Fixture f;
    f.in.availableRange = FrameRange{0, 1000};
    TimelineScene s = f.scene(6.9, {0, 100});
    EXPECT_TRUE(frameTicks(f.draw(s), s).empty());
    s = f.scene(7, {0, 100});
    const auto ticks = frameTicks(f.draw(s), s);
    ASSERT_EQ(ticks.size(), 1u);
    // The window includes its upper frame, so 0 to 100 makes 101 ticks of two elements each.
    EXPECT_EQ(ticks[0].path->elementCount(), 2 * 101);

    const auto oldest = [](const TimelineDrawList& list) {
        return where(list, [](const TimelineDrawOp& op) { return op.kind == Kind::strokePath && op.dash == Dash::dash2on2off; });
    };
    // The footage still starts at frame 0 here, so nothing has been trimmed and no line is due.
    EXPECT_TRUE(oldest(f.draw(f.scene(1))).empty());
    f.in.availableRange = FrameRange{50, 1000};
    auto lines = oldest(f.draw(f.scene(1)));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(near(lines[0].color, TimelinePalette::make(f.appearance).removedEdge));
    EXPECT_EQ(lines[0].path->boundingRect().top(), 12);
    f.in.liveFrame = 1000;
    f.in.bufferConfiguredSeconds = 61;  // expiring: 50…970
    lines = oldest(f.draw(f.scene(1)));
    ASSERT_EQ(lines.size(), 1u);
    // Of the 61 s configured, 1 s or 30 frames lies beyond the last minute, so what is older than
    // 1000 − 30 = 970 expires. The oldest frame, 50, is among it, and its line changes from the
    // edge colour to caution.
    EXPECT_EQ(lines[0].color, Theme::caution());
    f.in.availableRange = FrameRange{1050, 2000};  // outside the window
    EXPECT_TRUE(oldest(f.draw(f.scene(1))).empty());
}

TEST(TimelineRenderer, headsCarryTheirLabelsColoursAndAirState) {
    Fixture f;
    f.in.programFrame = 400;
    f.in.liveFrame = 900;
    f.in.isReviewing = true;
    f.in.reviewFrame = 500;
    f.in.onAir = true;
    f.in.busSource = ProgramSource::editedDelay;
    TimelineScene s = f.scene(1);
    TimelineRenderer renderer(s, f.cache, f.appearance, fakeMeasure);
    auto heads = renderer.heads();
    // The order is fixed as program, playhead, live, and the checks below go by index.
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[0].label, "On Air");
    EXPECT_TRUE(heads[0].required);
    EXPECT_TRUE(heads[0].onAir);
    EXPECT_EQ(heads[0].color, Theme::delayed());
    EXPECT_EQ(heads[1].label, "Playhead");
    EXPECT_EQ(heads[1].color, Theme::caution());
    EXPECT_FALSE(heads[1].onAir);
    EXPECT_EQ(heads[2].label, "Live · REC");
    EXPECT_EQ(heads[2].color, Theme::recording());
    EXPECT_TRUE(heads[2].leading);
    EXPECT_FALSE(heads[2].onAir);  // the delayed program is on air, not the input
    EXPECT_EQ(heads[2].px, s.x(900));
    // While the drive pauses the recording, live is not said to be recorded.
    f.in.recordingPaused = true;
    // The scene is a temporary that lasts until the end of this statement, so the renderer must
    // not be kept beyond it.
    EXPECT_EQ(TimelineRenderer(f.scene(1), f.cache, f.appearance, fakeMeasure).heads()[2].label, "Live · not recorded");
    f.in.recordingPaused = false;

    // Vazaro focus: the replay playhead (on air with the replay on Program); an archive's end.
    f.in.replayFocus = true;
    // The replay head is on air through the mode and the bus source together with its frame.
    // Program and review frames are still set and inside the window, but replay focus leaves their
    // heads out.
    f.in.replayMode = ProgramMode::replay;
    f.in.replayFrame = 700;
    f.in.busSource = ProgramSource::replay;
    f.in.archiveRange = FrameRange{0, 900};
    s = f.scene(1);
    heads = TimelineRenderer(s, f.cache, f.appearance, fakeMeasure).heads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].label, "Playhead");
    EXPECT_EQ(heads[0].color, Theme::replay());
    EXPECT_TRUE(heads[0].onAir);
    EXPECT_EQ(heads[1].label, "End");

    // Outside the window there is no head.
    f.in.archiveRange.reset();
    f.in.replayFocus = false;
    f.in.liveFrame = 5000;
    f.in.programFrame = 4000;
    s = f.scene(1);
    // Live at 5000 and program at 4000 are past the window's end at 1000, while the review frame
    // at 500 remains.
    EXPECT_EQ(TimelineRenderer(s, f.cache, f.appearance, fakeMeasure).heads().size(), 1u);  // the review head
    // Lines 2 points wide, 2.5 with increased contrast.
    f.in.programFrame = 400;
    s = f.scene(1);
    for (const auto& [increased, width] : {std::pair{false, 2.0}, std::pair{true, 2.5}}) {
        // The appearance goes to the renderer at each draw and isn't part of the scene, so the
        // same scene serves both widths.
        f.appearance.increased = increased;
        const auto lines = strokes(f.draw(s), Theme::delayed());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().lineWidth, width);
    }
}

TEST(TimelineRenderer, thumbnailsSitOnStepMultiplesAndAreCroppedNeverSqueezed) {
    Fixture f;
    // Without a thumbnail store the images can come from nowhere but the lookup below.
    f.data->thumbnails = nullptr;
    f.in.availableRange = FrameRange{0, 1000};
    const TimelineScene s = f.scene(1);  // 30 fps, 1 pt/frame: 88 frames wanted, step 90 (3 s)
    ASSERT_EQ(s.thumbStep(), 90);
    std::vector<std::pair<int64_t, int64_t>> asked;
    const auto lookup = [&](int64_t frame, int64_t tolerance) {
        asked.emplace_back(frame, tolerance);
        if (frame == 180) return TimelineThumb{};  // not decoded yet
        QImage image(85, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return TimelineThumb{image, uint64_t(frame + 1)};
    };
    const auto list = f.draw(s, lookup);
    ASSERT_FALSE(asked.empty());
    // The tolerance is half the step of 90, so neighbouring thumbnails don't search beyond the
    // midpoint between them.
    EXPECT_EQ(asked[0], (std::pair<int64_t, int64_t>{0, 45}));
    EXPECT_EQ(asked[1].first, 90);
    EXPECT_EQ(asked.back().first, 990);
    const auto images = where(list, [](const TimelineDrawOp& op) { return op.kind == Kind::image; });
    // Frames 0 to 990 in steps of 90 make 12 requests, and the one without an image leaves 11.
    ASSERT_EQ(images.size(), asked.size() - 1);  // frame 180 left empty
    // Height 96 − 4 = 92; natural width 85 × 92 / 48 = 162.9; step width 90 → 89 points.
    EXPECT_EQ(images[0].rect, QRectF(28, s.lanes.videoY + 2, 89, 92));
    EXPECT_EQ(images[0].image.width(), 46);  // 89 / 162.9 of 85 pixels, from the middle
    // The last one stops a point before the end of the footage (x of frame 1001).
    EXPECT_DOUBLE_EQ(images.back().rect.right(), s.x(1001) - 1);

    // At a step width of a point or less, each is a point wide.
    f.in.availableRange = FrameRange{0, 1000000000};
    const TimelineScene tiny = f.scene(1e-6, {0, 1000000000});
    ASSERT_LE(double(tiny.thumbStep()) * tiny.pxPerFrame, 1);
    const auto tinyImages = where(f.draw(tiny, lookup), [](const TimelineDrawOp& op) { return op.kind == Kind::image; });
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(tinyImages.empty());
    for (const auto& op : tinyImages) EXPECT_EQ(op.rect.width(), 1);
}

TEST(TimelineRenderer, waveformsFollowThePeaksAndLeaveCollapsedLanesEmpty) {
    Fixture f;
    f.in.availableRange = FrameRange{0, 1000};
    // Draws a given scene from the fixture's present data, with one `fillBars` operation per lane
    // that has something to show.
    const auto waveforms = [&](const TimelineScene& s) {
        return where(f.draw(s), [](const TimelineDrawOp& op) { return op.kind == Kind::fillBars; });
    };
    // Silence draws nothing.
    TimelineScene s = f.scene(1);
    EXPECT_TRUE(waveforms(s).empty());
    // 1001 points wide: 1001 buckets of a point. A peak of 0.25 reaches half the lane's amplitude
    // (43 / 2 − 3) each way; one above 1 the whole of it.
    test::putLevel(*f.data->waveforms, renderRate, 500, 0.25);
    // The levels are added after the scene was built and drawn once. The same scene and cache must
    // show them at the next draw, so an earlier silent result may not be reused.
    test::putLevel(*f.data->waveforms, renderRate, 600, 1.0);
    auto bars = waveforms(s);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_TRUE(near(bars[0].color, withOpacity(Qt::white, 0.55)));
    ASSERT_EQ(bars[0].bars.size(), 2u);
    const double mid = s.lanes.a1Y + s.lanes.a1Height / 2;
    EXPECT_DOUBLE_EQ(bars[0].bars[0].left(), s.x(500));
    EXPECT_DOUBLE_EQ(bars[0].bars[0].width(), 1);
    // Half of 18.5 points above the middle and half below: a peak of 0.25 is drawn at 0.5, as a
    // square root would give, and is 18.5 points high in all.
    EXPECT_NEAR(bars[0].bars[0].top(), mid - 0.5 * 18.5, 1e-4);
    EXPECT_NEAR(bars[0].bars[0].height(), 18.5, 1e-4);
    EXPECT_NEAR(bars[0].bars[1].height(), 2 * 18.5, 1e-4);
    EXPECT_NEAR(bars[1].bars[0].top(), s.lanes.a2Y + s.lanes.a2Height / 2 - 0.5 * 18.5, 1e-4);

    // Collapses the first audio lane in the finished scene, which leaves the bars of the second.
    s.lanes = TimelineLaneLayout(200, {true, false});
    EXPECT_EQ(waveforms(s).size(), 1u);
    // One available frame in view: none.
    f.in.availableRange = FrameRange{1000, 1000};
    EXPECT_TRUE(waveforms(f.scene(1)).empty());
    // Many frames: at most 2000 buckets, however wide.
    for (int64_t frame = 0; frame < 100000; frame += 10) test::putLevel(*f.data->waveforms, renderRate, frame, 0.5);
    f.in.availableRange = FrameRange{0, 100000};
    bars = waveforms(f.scene(0.05, {0, 100000}));
    ASSERT_EQ(bars.size(), 2u);
    // The 100001 frames are about 5000 points wide, so the limit of 2000 buckets applies and each
    // covers some 50 frames. With a level at every tenth frame nearly all buckets have a peak,
    // hence the lower bound too.
    EXPECT_LE(bars[0].bars.size(), 2000u);
    EXPECT_GE(bars[0].bars.size(), 1900u);
    EXPECT_NEAR(bars[0].bars[0].width(), 100001 * 0.05 / 2000, 1e-9);
}

TEST(TimelineRenderer, theSpanLabelsNameWhatHasAiredAndWhatHasNot) {
    struct Case {
        bool building, ready, bypass;
        const char* notAired;
        bool paused = false;
    };
    // Being ready replaces "Building", but a paused recording outranks being ready. A pause
    // without building changes nothing. A bypass removes the "Not aired" label and leaves
    // "Building" in place.
    for (const Case& c : {Case{false, false, false, "Not aired · editable"}, Case{true, false, false, "Building"},
                          Case{true, true, false, "Ready · Go To Program"}, Case{false, false, true, nullptr},
                          Case{true, false, true, "Building"}, Case{true, true, false, "Building · recording paused", true},
                          Case{false, false, false, "Not aired · editable", true}}) {
        Fixture f;
        f.in.availableRange = FrameRange{0, 1000};
        f.in.programFrame = 500;
        f.in.liveFrame = 1000;
        f.in.building = c.building;
        f.in.awaitingGo = c.ready;
        f.in.readyForGo = c.ready;
        f.in.bypassAired = c.bypass;
        f.in.recordingPaused = c.paused;
        const auto list = f.draw(f.scene(1));
        EXPECT_EQ(texts(list, "Aired").size(), 1u);
        // Goes through all the wordings, so a case also fails when a second label appears beside
        // the expected one. The null check comes first because a std::string can't be made from a
        // null pointer.
        for (const char* wording :
             {"Not aired · editable", "Building", "Ready · Go To Program", "Building · recording paused"})
            EXPECT_EQ(texts(list, wording).size(), c.notAired && std::string(c.notAired) == wording ? 1u : 0u)
                << wording << " " << c.building << c.ready << c.bypass;
    }
    // Footage about to be deleted left of what aired: its label, then "Aired" from its right edge.
    Fixture f;
    f.in.availableRange = FrameRange{0, 1000};
    f.in.programFrame = 900;
    f.in.liveFrame = 1000;
    f.in.bufferConfiguredSeconds = 70;  // 300 frames of buffer kept past the minute: 0…700 expire
    const TimelineScene s = f.scene(1);
    ASSERT_EQ(s.expiring, (FrameRange{0, 700}));
    const auto list = f.draw(s);
    const auto deleted = texts(list, "Deleted within 1 min");
    const auto aired = texts(list, "Aired");
    ASSERT_EQ(deleted.size(), 1u);
    ASSERT_EQ(aired.size(), 1u);
    // The expiring range includes frame 700, so its right edge is the left side of frame 701.
    // "Aired" is centred between that edge and the program frame.
    EXPECT_DOUBLE_EQ(deleted[0].center.x(), (28 + s.x(701)) / 2);
    EXPECT_DOUBLE_EQ(aired[0].center.x(), (s.x(701) + s.x(900)) / 2);
}

TEST(TimelineRenderer, rulerTimesAreRegularWeightAndARemovalsLengthIsSemibold) {
    Fixture f;
    f.in.availableRange = FrameRange{0, 1000};
    f.in.seriesStart = Date{} + std::chrono::hours(10);
    f.remove(300, 345);
    const auto list = f.draw(f.scene(1));
    // Times are found by their shape, not their value, so the local time zone doesn't matter. The
    // length alone wouldn't do: the removal's "−1.5 s" is also 8 bytes, as its minus sign takes
    // three in UTF-8, and the colons tell them apart.
    const auto rulerTimes = where(list, [](const TimelineDrawOp& op) {
        return op.kind == Kind::text && op.text.size() == 8 && op.text[2] == ':' && op.text[5] == ':';
    });
    ASSERT_FALSE(rulerTimes.empty());
    for (const auto& op : rulerTimes) EXPECT_EQ(op.style, TimelineTextStyle::caption) << op.text;
    const auto length = texts(list, "\u22121.5 s");
    ASSERT_EQ(length.size(), 1u);
    EXPECT_EQ(length[0].style, TimelineTextStyle::captionSemiboldDigits);
}

}  // namespace
}  // namespace velmorant
