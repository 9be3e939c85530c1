// The lane gutter: plain names that pass clicks to the canvas beneath, and silent lanes as
// buttons that toggle their index in the expanded set.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "TimelineTestModel.h"
#include "ui/kit/model/FontFit.h"
#include "ui/timeline/TimelineGutter.h"

namespace velmorant {
namespace {

/// Stands in for the canvas: counts the presses that reach it.
class SpyCanvas final : public QWidget {
public:
    int presses = 0;
    QPoint lastPress;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        lastPress = event->position().toPoint();
    }
};

TEST(TimelineGutterView, plainNamesPassClicksToTheCanvas) {
    SpyCanvas canvas;
    canvas.resize(400, 138);
    auto* gutter = new TimelineGutter(&canvas);
    gutter->setGeometry(0, 0, TimelineGutter::gutterWidth, 138);
    const TimelineLaneLayout lanes(138, {false, false});
    gutter->setLanes(lanes, {false, false}, {});
    canvas.show();
    for (int lane = 0; lane < 3; ++lane) {
        auto* label = qobject_cast<QLabel*>(gutter->laneWidget(lane));
        ASSERT_NE(label, nullptr) << lane;
        EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(label->accessibleName().isEmpty());
    }
    EXPECT_EQ(gutter->button(0), nullptr);
    const QPoint onA1(14, int(lanes.a1Y + lanes.a1Height / 2));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, onA1);
    EXPECT_EQ(canvas.presses, 1);
    EXPECT_EQ(canvas.lastPress, onA1);
}

TEST(TimelineGutterView, silentLaneButtonTogglesItsIndex) {
    SpyCanvas canvas;
    canvas.resize(400, 138);
    auto* gutter = new TimelineGutter(&canvas);
    gutter->setGeometry(0, 0, TimelineGutter::gutterWidth, 138);
    std::set<int> expanded;
    gutter->setOnToggle([&](int index) {
        if (!expanded.erase(index)) expanded.insert(index);
        gutter->setLanes(TimelineLaneLayout(138, {!expanded.count(0), !expanded.count(1)}), {true, true}, expanded);
    });
    gutter->setLanes(TimelineLaneLayout(138, {true, true}), {true, true}, expanded);
    canvas.show();

    QToolButton* a2 = gutter->button(1);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->height(), 8);  // a collapsed lane gets exactly the 8-point minimum
    // The 8-point face, made small enough that the name shows whole in its 8-pixel strip.
    EXPECT_LE(a2->font().pointSizeF(), 8);
    EXPECT_LE(FontFit::centredInkHeight(a2->font(), "A2"), a2->height());
    EXPECT_LE(FontFit::centredInkHeight(gutter->button(0)->font(), "A1"), gutter->button(0)->height());
    EXPECT_EQ(a2->toolTip(), "A2 · silent. Click to expand.");
    EXPECT_EQ(a2->accessibleName(), "A2, silent");
    EXPECT_EQ(a2->accessibleDescription(), "Expands the silent lane");
    QTest::mouseClick(a2, Qt::LeftButton);
    EXPECT_EQ(expanded, std::set<int>{1});
    EXPECT_EQ(canvas.presses, 0);
    a2 = gutter->button(1);
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->toolTip(), "A2 · silent. Click to collapse.");
    EXPECT_EQ(a2->accessibleDescription(), "Collapses the silent lane");
    EXPECT_GT(a2->height(), 8);
    QTest::mouseClick(a2, Qt::LeftButton);
    EXPECT_TRUE(expanded.empty());
}

}  // namespace
}  // namespace velmorant
