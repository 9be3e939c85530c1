// A menu, slider or spin box inside a scrolled pane takes the wheel only while it has the focus;
// without it, the turn scrolls the pane and the value stays. Outside a scroll area the controls
// keep Qt's own behaviour, and a scroll bar always takes the wheel.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "ui/kit/WheelGuard.h"

namespace velmorant {
namespace {

/// A turn of one notch down over the middle of `widget`, as the window system delivers it.
void turnWheel(QWidget* widget) {
    const QPointF middle = QRectF(widget->rect()).center();
    QWheelEvent turn(middle, widget->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &turn);
}

/// A pane taller than its scroll area with a menu, a slider and a spin box at its top, and the
/// same three controls outside it.
struct Pane {
    QWidget window;
    QScrollArea* area = new QScrollArea;
    QComboBox* menu = new QComboBox;
    QSlider* slider = new QSlider(Qt::Horizontal);
    QSpinBox* spin = new QSpinBox;
    QComboBox* outsideMenu = new QComboBox;

    Pane() {
        WheelGuard::install();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (QComboBox* combo : {menu, outsideMenu}) combo->addItems({"Custom RTMP", "YouTube 1080p30", "YouTube 4K60"});
        slider->setRange(0, 100);
        slider->setValue(50);
        spin->setRange(0, 100);
        spin->setValue(50);
        column->addWidget(menu);
        column->addWidget(slider);
        column->addWidget(spin);
        column->addSpacing(2000);
        area->setWidget(content);
        area->setWidgetResizable(true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(area);
        layout->addWidget(outsideMenu);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    int scrolled() const { return area->verticalScrollBar()->value(); }
};

TEST(WheelGuard, AnUnfocusedControlInAPaneLeavesItsValueAndScrollsThePane) {
    Pane p;
    struct Case {
        QWidget* control;
        std::function<int()> value;
    } cases[] = {{p.menu, [&] { return p.menu->currentIndex(); }},
                 {p.slider, [&] { return p.slider->value(); }},
                 {p.spin, [&] { return p.spin->value(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        p.area->verticalScrollBar()->setValue(0);
        const int before = c.value();
        turnWheel(c.control);
        EXPECT_EQ(c.value(), before);
        EXPECT_GT(p.scrolled(), 0);
        // The turn gave it no focus either: the next one scrolls on.
        EXPECT_FALSE(c.control->hasFocus());
    }
}

TEST(WheelGuard, AFocusedControlTakesTheWheel) {
    Pane p;
    p.menu->setFocus();
    ASSERT_TRUE(p.menu->hasFocus());
    turnWheel(p.menu);
    EXPECT_EQ(p.menu->currentIndex(), 1);
    EXPECT_EQ(p.scrolled(), 0);
}

TEST(WheelGuard, ControlsOutsideAPaneAndScrollBarsKeepQtsBehaviour) {
    Pane p;
    turnWheel(p.outsideMenu);
    EXPECT_EQ(p.outsideMenu->currentIndex(), 1);
    QScrollBar* bar = p.area->verticalScrollBar();
    turnWheel(bar);
    EXPECT_GT(bar->value(), 0);
    // The wheel no longer gives these controls the focus; a click or Tab still does.
    for (QWidget* control : std::initializer_list<QWidget*>{p.menu, p.slider, p.spin})
        EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << control->metaObject()->className();
}

}  // namespace
}  // namespace velmorant
