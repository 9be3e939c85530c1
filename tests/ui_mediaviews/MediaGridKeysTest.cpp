// The shared keyboard record of the media grid: whether Space cues, resigning, and windows that
// close or belong to another browser.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ViewTestSupport.h"
#include "ui/mediaviews/MediaGridKeys.h"

namespace velmorant {
namespace {

using Cue = MediaTallyInputs::Cue;

// The table runs with window, target and focus all set, so a row can differ only in the window
// asked about and the cue. Two rows cue the target itself: with an empty second field Space is
// off, while the same target with an id there, a playlist item, leaves Space on.
TEST(MediaGridKeysTest, SpaceCuesUnlessPreviewHoldsTheTargetFromThePool) {
    QWidget window, other;
    const Uuid target = Uuid::random();
    MediaGridKeys keys;
    keys.setWindow(&window);
    keys.setTargetID(target);
    keys.setFocused(true);
    const struct {
        const char* what;
        QWidget* window;
        std::optional<Cue> cue;
        bool spaceCues;
    } cases[] = {
        {"nothing cued", &window, std::nullopt, true},
        {"another asset cued", &window, Cue{Uuid::random(), {}, 0}, true},
        {"target cued from the pool", &window, Cue{target, {}, 0}, false},
        {"target cued as a playlist item", &window, Cue{target, Uuid::random(), 1}, true},
        {"another window", &other, std::nullopt, false},
        {"no window", nullptr, std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(keys.spaceCuesIn(c.window, c.cue), c.spaceCues) << c.what;

    keys.setTargetID(std::nullopt);
    EXPECT_FALSE(keys.spaceCuesIn(&window, std::nullopt)) << "no target";
    keys.setTargetID(target);
    // The target is put back first, so lost focus alone can explain the false.
    keys.setFocused(false);
    EXPECT_FALSE(keys.spaceCuesIn(&window, std::nullopt)) << "no focus";
}

TEST(MediaGridKeysTest, ResignCountsOnceAndOnlyForItsWindow) {
    QWidget window, other;
    MediaGridKeys keys;
    QSignalSpy resigned(&keys, &MediaGridKeys::resignCountChanged);
    keys.setWindow(&window);
    keys.setFocused(true);

    keys.resignIn(&other);
    EXPECT_TRUE(keys.focused());
    EXPECT_EQ(keys.resignCount(), 0);

    // The second call finds the focus already gone, so the count and the signal both stay at one.
    keys.resignIn(&window);
    keys.resignIn(&window);
    EXPECT_FALSE(keys.focused());
    EXPECT_EQ(keys.resignCount(), 1);
    EXPECT_EQ(resigned.count(), 1);

    // A click outside the grid resigns; one inside leaves the focus.
    keys.setGridFrame(QRect(10, 10, 100, 100));
    // The resign above cleared the focus, so it is set again before the clicks. The frame starts
    // at 10 and is 100 wide: x = 50 lies inside it, x = 200 to its right, and the count goes from
    // 1 to 2.
    keys.setFocused(true);
    keys.mousePressedIn(&window, QPoint(50, 50));
    EXPECT_TRUE(keys.focused());
    keys.mousePressedIn(&window, QPoint(200, 50));
    EXPECT_FALSE(keys.focused());
    EXPECT_EQ(keys.resignCount(), 2);
}

TEST(MediaGridKeysTest, AClosedWindowHasNoFocusAnywhere) {
    MediaGridKeys keys;
    QWidget other;
    auto* window = new QWidget;
    keys.setWindow(window);
    keys.setTargetID(Uuid::random());
    keys.setFocused(true);
    EXPECT_TRUE(keys.hasFocusIn(window));
    delete window;
    EXPECT_FALSE(keys.hasFocusIn(&other));
    // Null is asked for as well, because a record whose window is gone must not match a caller
    // that has no window.
    EXPECT_FALSE(keys.hasFocusIn(nullptr));
    EXPECT_FALSE(keys.spaceCuesIn(nullptr, std::nullopt));
    keys.resignIn(nullptr);
    EXPECT_EQ(keys.resignCount(), 0);
}

}  // namespace
}  // namespace velmorant
