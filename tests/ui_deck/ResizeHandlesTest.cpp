#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>

#include "DeckTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/deck/DeckResizeHandle.h"
#include "ui/deck/StageTimelineDivider.h"

namespace velmorant {
namespace {

/// What a handle's owner heard, in order.
struct Heard {
    std::vector<std::string> calls;
    std::vector<double> values;
    ResizeBar::Actions actions() {
        return {[this](double v) { calls.push_back("drag"), values.push_back(v); },
                [this] { calls.push_back("end"); },
                [this](double v) { calls.push_back("step"), values.push_back(v); },
                [this] { calls.push_back("reset"); }};
    }
};

using Calls = std::vector<std::string>;

TEST(DeckResizeHandle, DragsReportTotalsAlongTheAxisThenEndOnce) {
    struct Case {
        DeckResizeHandle::Orientation orientation;
        std::vector<QPointF> moves;
        std::vector<double> reported;
    };
    using O = DeckResizeHandle::Orientation;
    const Case cases[] = {
        {O::row, {{0, 5}, {2, 12}, {-3, 30}}, {5, 12, 30}},
        {O::column, {{-5, 1}, {-12, 0}, {-30, 4}}, {-5, -12, -30}},
        {O::row, {{0, 0.4}, {0.3, 0.2}, {0, 3}}, {3}},  // nothing before the pointer moved 1 point
        {O::column, {{0.4, 0.4}, {0, 1}, {2, 1}}, {0, 2}},  // 1 point across the axis starts it
    };
    for (const Case& c : cases) {
        Heard heard;
        DeckResizeHandle handle(c.orientation, "the input tiles", false, heard.actions());
        handle.resize(c.orientation == O::row ? QSize(400, 8) : QSize(8, 400));
        const QPointF start = handle.mapToGlobal(QPointF(handle.rect().center()));
        test::sendMouse(&handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (QPointF move : c.moves) {
            test::sendMouse(&handle, QEvent::MouseMove, start + move, Qt::LeftButton);
            EXPECT_TRUE(heard.values.empty() || handle.dragging());
        }
        test::sendMouse(&handle, QEvent::MouseButtonRelease, start + c.moves.back(), Qt::NoButton);
        ASSERT_EQ(heard.values.size(), c.reported.size());
        for (size_t i = 0; i < c.reported.size(); ++i) EXPECT_NEAR(heard.values[i], c.reported[i], 1e-9);
        EXPECT_EQ(heard.calls.back(), "end");
        EXPECT_EQ(std::count(heard.calls.begin(), heard.calls.end(), "end"), 1);
        EXPECT_FALSE(handle.dragging());
    }
}

TEST(DeckResizeHandle, AMoveUnderOnePointCallsNothing) {
    Heard heard;
    StageTimelineDivider divider(true, heard.actions());
    divider.resize(400, 8);
    test::drag(&divider, {{0, 0.4}, {0.4, 0.3}});
    EXPECT_TRUE(heard.calls.empty());
}

TEST(DeckResizeHandle, DoubleClickResetsEvenWhenAlreadyAutomatic) {
    for (bool custom : {true, false}) {
        Heard heard;
        DeckResizeHandle handle(DeckResizeHandle::Orientation::column, "the Audio Mixer", custom, heard.actions());
        handle.resize(8, 300);
        test::doubleClick(&handle);
        EXPECT_EQ(heard.calls, Calls{"reset"}) << custom;
    }
}

TEST(DeckResizeHandle, TextsFollowWhetherTheSizeIsChosen) {
    Heard heard;
    DeckResizeHandle handle(DeckResizeHandle::Orientation::row, "the input tiles", false, heard.actions());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&handle);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(handle.toolTip(), "Drag to resize the input tiles.");
    EXPECT_EQ(accessible->text(QAccessible::Name), "the input tiles divider");
    EXPECT_EQ(accessible->text(QAccessible::Value), "Automatic");
    EXPECT_EQ(accessible->childCount(), 0);
    handle.setCustom(true);
    EXPECT_EQ(handle.toolTip(), "Drag to resize the input tiles. Double-click for the automatic size.");
    EXPECT_EQ(accessible->text(QAccessible::Value), "Set by you");
    EXPECT_EQ(handle.cursor().shape(), Qt::SplitVCursor);
    EXPECT_EQ(handle.focusPolicy(), Qt::NoFocus);

    DeckResizeHandle column(DeckResizeHandle::Orientation::column, "the Audio Mixer", false, heard.actions());
    EXPECT_EQ(column.cursor().shape(), Qt::SplitHCursor);

    StageTimelineDivider divider(false, heard.actions());
    QAccessibleInterface* dividerAccessible = QAccessible::queryAccessibleInterface(&divider);
    EXPECT_EQ(divider.toolTip(), "Drag to give the stage or the timeline more room.");
    EXPECT_EQ(dividerAccessible->text(QAccessible::Name), "Stage and timeline divider");
    EXPECT_EQ(dividerAccessible->text(QAccessible::Value), "Automatic");
    divider.setCustom(true);
    EXPECT_EQ(divider.toolTip(),
              "Drag to give the stage or the timeline more room. Double-click to size the stage automatically.");
    EXPECT_EQ(dividerAccessible->text(QAccessible::Value), "Stage height set by you");
    EXPECT_EQ(divider.cursor().shape(), Qt::SplitVCursor);
}

TEST(DeckResizeHandle, AccessibilityAdjustsBy24AndResetsByName) {
    struct Case {
        bool divider;
        const char* resetName;
    };
    for (const Case c : {Case{false, "Automatic size"}, Case{true, "Size the stage automatically"}}) {
        Heard heard;
        std::unique_ptr<ResizeBar> bar;
        if (c.divider) bar = std::make_unique<StageTimelineDivider>(false, heard.actions());
        else bar = std::make_unique<DeckResizeHandle>(DeckResizeHandle::Orientation::row, "the input tiles", false,
                                                      heard.actions());
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(bar.get())->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::increaseAction(),
                                                       QAccessibleActionInterface::decreaseAction(), c.resetName}));
        actions->doAction(QAccessibleActionInterface::increaseAction());
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        actions->doAction(c.resetName);
        EXPECT_EQ(heard.calls, (Calls{"step", "step", "reset"}));
        EXPECT_EQ(heard.values, (std::vector<double>{24, -24}));
    }
}

TEST(DeckResizeHandle, CapsuleShowsOnlyWhileHoveredOrDragged) {
    Heard heard;
    QWidget window;
    window.setPalette(QPalette(Qt::white));
    auto* handle = new DeckResizeHandle(DeckResizeHandle::Orientation::row, "the input tiles", false, heard.actions(),
                                        &window);
    handle->setGeometry(0, 0, 200, 8);
    window.resize(200, 8);
    window.setAutoFillBackground(true);
    auto centre = [&] { return QColor(window.grab().toImage().pixel(100, 4)); };
    EXPECT_EQ(centre(), QColor(Qt::white)) << "invisible at rest";
    QEnterEvent enter(QPointF(100, 4), QPointF(100, 4), QPointF(100, 4));
    QApplication::sendEvent(handle, &enter);
    EXPECT_NE(centre(), QColor(Qt::white));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(handle, &leave);
    EXPECT_EQ(centre(), QColor(Qt::white));
}

}  // namespace
}  // namespace velmorant
