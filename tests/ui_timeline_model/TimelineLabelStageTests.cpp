#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "ui/timeline/model/TimelineRenderer.h"

namespace velmorant {
namespace {

/// 6 points per byte, 12 high; symbols 12 square.
QSizeF fakeLabelMeasure(std::string_view text, TimelineTextStyle style) {
    if (style == TimelineTextStyle::symbol) return {12, 12};
    return {6.0 * double(text.size()), 12};
}

/// Ruler labels are local times of day: the tests read them in UTC.
class UtcClock : public testing::Environment {
public:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};
testing::Environment* const utc = testing::AddGlobalTestEnvironment(new UtcClock);

TimelineHead head(double px, std::string label, bool leading = false, bool required = false, bool onAir = false) {
    return {px, Qt::red, std::move(label), Qt::white, leading, required, onAir};
}

LabelStageInput stage(double width = 1000) {
    LabelStageInput in;
    in.width = width;
    in.window = {0, 1000};
    in.pxPerFrame = 1;
    in.fr = FrameRate{1, 30};
    return in;
}

TEST(TimelineLabels, tickSecondsKeepsTicksSeventyPointsApart) {
    struct Case {
        double pxPerSecond, seconds;
    };
    for (const Case& c : {Case{70, 1}, Case{69.99, 2}, Case{35, 2}, Case{34.9, 5}, Case{1, 120}, Case{0.07, 1800},
                          Case{0.03, 3600}, Case{0, 3600}}) {
        EXPECT_EQ(TimelineRenderer::tickSeconds(c.pxPerSecond), c.seconds) << c.pxPerSecond;
    }
}

TEST(TimelineLabels, pointLabelsSitInsideTheSelectionWhenTheyFitAndFlipOtherwise) {
    TimelineScene s;
    TimelineDrawCache cache;
    const TimelineRenderer renderer(s, cache, {}, fakeLabelMeasure);
    // In 12 wide, Out 18: inside needs 12 + 18 + 16 + 12 = 58 points between the points.
    auto labels = renderer.placePointLabels(100, 158, Qt::white);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "In");
    EXPECT_EQ(labels[0].center, QPointF(100 + 6 + 5, 8));
    EXPECT_EQ(labels[1].center, QPointF(158 - 9 - 5, 8));
    labels = renderer.placePointLabels(100, 157, Qt::white);
    EXPECT_EQ(labels[0].center, QPointF(100 - 6 - 5, 8));
    EXPECT_EQ(labels[1].center, QPointF(157 + 9 + 5, 8));
    labels = renderer.placePointLabels(std::nullopt, 157, Qt::white);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "Out");
    EXPECT_EQ(labels[0].center, QPointF(157 - 9 - 5, 8));
    EXPECT_EQ(labels[0].rect(), QRectF(157 - 14 - 9 - 4, 1, 26, 14));
}

TEST(TimelineLabels, headLabelsTakeTheirSideTheOtherOrNoneUnlessRequired) {
    // "Live · REC" is 11 bytes: 66 + 8 = 74 points; its places are 10 points off the line.
    struct Case {
        const char* what;
        std::vector<TimelineHead> heads;
        std::vector<QPointF> centers;
    };
    for (const Case& c : {
             Case{"leading goes left", {head(500, "Live · REC", true)}, {{500 - 10 - 37, 8}}},
             Case{"trailing goes right", {head(500, "Live · REC")}, {{500 + 10 + 37, 8}}},
             Case{"no room left: right", {head(60, "Live · REC", true)}, {{60 + 10 + 37, 8}}},
             Case{"no room right: left", {head(980, "Live · REC")}, {{980 - 10 - 37, 8}}},
             Case{"each its own side", {head(300, "On Air"), head(500, "Live · REC", true),
                                                 head(100, "Playhead")}, {{300 + 10 + 22, 8}, {500 - 10 - 37, 8}, {100 + 10 + 28, 8}}},
         }) {
        LabelStageInput in = stage();
        in.heads = c.heads;
        const LabelStage out = placeLabels(in, fakeLabelMeasure);
        ASSERT_EQ(out.laneLabels.size(), c.centers.size()) << c.what;
        for (size_t i = 0; i < c.centers.size(); ++i) EXPECT_EQ(out.laneLabels[i].center, c.centers[i]) << c.what << i;
    }
    // Both sides blocked by other heads' triangles: only the required head keeps its label.
    LabelStageInput in = stage();
    in.heads = {head(500, "On Air", false, true), head(520, "x"), head(480, "y"), head(300, "Playhead", false, false),
                head(320, "a"), head(280, "b")};
    const LabelStage out = placeLabels(in, fakeLabelMeasure);
    std::vector<std::string> labelled;
    for (const auto& label : out.laneLabels) labelled.push_back(label.text);
    EXPECT_NE(std::find(labelled.begin(), labelled.end(), "On Air"), labelled.end());
    EXPECT_EQ(std::find(labelled.begin(), labelled.end(), "Playhead"), labelled.end());
}

TEST(TimelineLabels, theOnAirBadgeSitsBeyondTheTextOnTheLabelsSide) {
    LabelStageInput in = stage();
    in.heads = {head(500, "On Air", false, true, true), head(800, "Live · REC", true, false, true),
                head(200, "Playhead")};
    const LabelStage out = placeLabels(in, fakeLabelMeasure);
    ASSERT_EQ(out.badges.size(), 2u);
    EXPECT_EQ(out.badges[0].symbol, "dot.radiowaves.left.and.right");
    // Right of the line: text box from 510 to 554, badge 4 points beyond, 22 wide.
    EXPECT_EQ(out.badges[0].rect, QRectF(510 + 44 + 4, 1.5, 22, 13));
    // Left of the line: the place ends 10 before it; the text box is its right 74 points.
    const double boxLeft = 800 - 10 - 74;
    EXPECT_EQ(out.badges[1].rect, QRectF(boxLeft - 4 - 22, 1.5, 22, 13));
    EXPECT_EQ(out.laneLabels[1].center.x(), boxLeft + 37);
}

TEST(TimelineLabels, aSpanLabelNeedsTwelvePointsBeyondItsCapsule) {
    // "Aired": 30 + 8 = 38 wide, so the span needs 50.
    for (const auto& [right, labelled] : {std::pair{150.0, true}, std::pair{149.0, false}}) {
        LabelStageInput in = stage();
        in.spans = {{"Aired", 100, right}};
        const LabelStage out = placeLabels(in, fakeLabelMeasure);
        ASSERT_EQ(out.laneLabels.size(), labelled ? 1u : 0u) << right;
        if (labelled) {
            EXPECT_EQ(out.laneLabels[0].center.x(), 125);
        }
    }
    // A marker box in the middle pushes the label beside it.
    LabelStageInput in = stage();
    in.spans = {{"Aired", 100, 300}};
    in.markerRects = {QRectF(193, 5, 14, 14)};
    const LabelStage out = placeLabels(in, fakeLabelMeasure);
    ASSERT_EQ(out.laneLabels.size(), 1u);
    EXPECT_EQ(out.laneLabels[0].center.x(), 207 + 6 + 19);  // as near the middle as left of it, listed first
}

TEST(TimelineLabels, theRulerKeepsClearOfTheEdgesCapsulesHeadsAndMarkers) {
    // 1 pt per frame at 30 fps: 30 pt per second, a tick every 5 s (150 frames).
    LabelStageInput in = stage(1000);
    LabelStage out = placeLabels(in, fakeLabelMeasure);
    EXPECT_EQ(out.ticks, (std::vector<double>{28, 178, 328, 478, 628, 778, 928}));
    EXPECT_TRUE(out.rulerLabels.empty());

    in.seriesStart = Date{} + std::chrono::hours(10);
    out = placeLabels(in, fakeLabelMeasure);
    // None within 26 points of the gutter (x 28) or 30 of the right edge.
    std::vector<std::string> texts;
    for (const auto& label : out.rulerLabels) texts.push_back(label.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"10:00:05", "10:00:10", "10:00:15", "10:00:20", "10:00:25", "10:00:30"}));
    in.width = 958;  // 928 now lies exactly 30 points from the edge
    out = placeLabels(in, fakeLabelMeasure);
    EXPECT_EQ(out.rulerLabels.back().text, "10:00:25");

    // A capsule over a tick hides it; a head or marker touching a label drops the label.
    in.width = 1000;
    in.pointLabels = {LaneLabel{"In", TimelineTextStyle::captionSemibold, Qt::white, QSizeF(12, 12), QPointF(330, 8)}};
    in.heads = {head(640, "x", false, false)};
    in.markerRects = {QRectF(775, 5, 14, 14)};
    out = placeLabels(in, fakeLabelMeasure);
    EXPECT_EQ(out.ticks, (std::vector<double>{28, 178, 478, 628, 778, 928}));
    texts.clear();
    for (const auto& label : out.rulerLabels) texts.push_back(label.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"10:00:05", "10:00:15", "10:00:30"}));
}

TEST(TimelineLabels, aDegenerateRulerIsBoundedByTheCanvasWidth) {
    LabelStageInput in = stage(1000);
    in.window = {0, std::numeric_limits<int64_t>::max() - 1};
    in.pxPerFrame = 1e-300;
    in.seriesStart = Date{};
    const LabelStage out = placeLabels(in, fakeLabelMeasure);
    EXPECT_LE(out.ticks.size(), 1002u);
    in.width = 20;  // narrower than the label column: no labels at all
    in.heads = {head(10, "On Air", false, true)};
    EXPECT_TRUE(placeLabels(in, fakeLabelMeasure).laneLabels.empty());
}

}  // namespace
}  // namespace velmorant
