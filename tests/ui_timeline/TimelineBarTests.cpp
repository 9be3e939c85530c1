// The timeline bar: the three forms by width, the tool and framing pickers, and its heading for
// assistive technology.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QToolButton>

#include "AppearanceSteps.h"
#include "TimelineTestModel.h"
#include "ui/kit/model/Theme.h"
#include "ui/overlays/DeckTransportControls.h"
#include "ui/timeline/TimelineBar.h"

namespace velmorant {
namespace {

// Each test gets a new shown bar over a fake model. Clicks on the framing picker only add to the
// chosen list, so a test that wants the bar's mode to change has to call setMode itself.
class TimelineBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar = std::make_unique<TimelineBar>(
            *model, TimelineWindowPicker::Actions{},
            [this](TimelineFraming framing) { chosen.push_back(framing); });
        // This width is the starting point of variantsByWidth, which expects form a before any
        // resize.
        bar->resize(1400, 28);
        bar->show();
    }

    // Members are destroyed in reverse order, so the bar goes before the vector its callback
    // writes to and the model it was built on. Keep the bar last.
    test::FakeAppState model;
    std::vector<TimelineFraming> chosen;
    std::unique_ptr<TimelineBar> bar;
};

TEST_F(TimelineBarTest, symbolsFollowTheAppearanceAppliedAfterTheBarWasBuilt) {
    // Asks the button for its icon on each call, so an icon replaced after a palette change is the
    // one measured.
    const auto ink = [](const QToolButton* button) { return test::symbolInk(button->icon().pixmap(32, 32)); };
    for (const test::AppearanceStep& a : test::appearanceSteps) {
        SCOPED_TRACE(a.name);
        bar->setPalette(a.palette());
        // Gives events queued by the palette change their turn before the icons are read.
        QCoreApplication::processEvents();
        for (const EditTool tool : allEditTools) EXPECT_EQ(ink(bar->toolButton(tool)), Theme::primary(a.scheme).rgb());
        EXPECT_EQ(ink(bar->archiveLabel()), Theme::secondary(a.scheme).rgb());
    }
}

// The transport in the bar: its symbols, the middle one as Play and as Pause, take the ink of the
// appearance applied after it was built.
TEST_F(TimelineBarTest, transportSymbolsFollowTheAppearanceAppliedAfterTheBarWasBuilt) {
    model->sidebar.set(SidebarItem::replay);
    DeckTransportControls* transport = bar->transport();
    ASSERT_FALSE(transport->isHidden());
    const auto ink = [&](DeckTransportControls::Control control) {
        return test::symbolInk(transport->button(control)->icon().pixmap(32, 32));
    };
    for (const bool playing : {false, true}) {
        // On the second pass the bar still has the last appearance of the first pass, so playback
        // starts under that palette and the first step then changes it.
        model->replay.mutate([&](ReplayStatus& s) { s.isPlaying = playing; });
        for (const test::AppearanceStep& a : test::appearanceSteps) {
            SCOPED_TRACE(std::string(a.name) + (playing ? ", playing" : ""));
            bar->setPalette(a.palette());
            QCoreApplication::processEvents();
            for (const auto control : {DeckTransportControls::stepBack, DeckTransportControls::shuttleReverse,
                                       DeckTransportControls::playPause, DeckTransportControls::shuttleForward,
                                       DeckTransportControls::stepForward})
                EXPECT_EQ(ink(control), Theme::primary(a.scheme).rgb()) << control;
        }
    }
}

// The keys the transport's help names are written as the keyboard names them here.
TEST_F(TimelineBarTest, transportHelpNamesTheKeysAsWrittenHere) {
    DeckTransportControls* transport = bar->transport();
    // The reverse speed is written with the minus sign U+2212 and the multiplication sign U+00D7,
    // so a hyphen or a letter x in the help fails the comparison. toStdString gives UTF-8, which
    // the literals match only if the compiler encodes them as UTF-8 too.
    const std::pair<DeckTransportControls::Control, const char*> helps[] = {
        {DeckTransportControls::stepBack, "Step Back (Left). Shift+Left steps one second."},
        {DeckTransportControls::shuttleReverse, "Shuttle Reverse (J). Press again for \u22122\u00D7."},
        {DeckTransportControls::playPause, "Play (Space)"},
        {DeckTransportControls::shuttleForward, "Shuttle Forward (L). Press again for 2\u00D7."},
        {DeckTransportControls::stepForward, "Step Forward (Right). Shift+Right steps one second."},
    };
    for (const auto& [control, help] : helps) EXPECT_EQ(transport->button(control)->toolTip().toStdString(), help);
}

// Goes from wide to narrow on one bar, so each check starts from the form before it. Widths come
// from idealWidth instead of fixed numbers, because text widths depend on the fonts in use.
TEST_F(TimelineBarTest, variantsByWidth) {
    EXPECT_EQ(bar->variant(), TimelineBar::Variant::a);
    EXPECT_EQ(bar->toolButton(EditTool::range)->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_FALSE(bar->transport()->compact());
    // The two may be equal here, as they are with a compact deck, while c has to be strictly
    // narrower than b.
    EXPECT_GE(bar->idealWidth(TimelineBar::Variant::a), bar->idealWidth(TimelineBar::Variant::b));
    EXPECT_GT(bar->idealWidth(TimelineBar::Variant::b), bar->idealWidth(TimelineBar::Variant::c));

    // The limit is inclusive: at exactly its ideal width b is still chosen, and one point less,
    // further down, gives c.
    bar->resize(bar->idealWidth(TimelineBar::Variant::b), 28);
    EXPECT_EQ(bar->variant(), TimelineBar::Variant::b);
    EXPECT_TRUE(bar->transport()->compact());

    // Too narrow for B: symbols with their names, and 8-point gaps.
    model->replayModel.archive.set(ArchiveStatus{});
    // The ideal width is asked for again, not reused, because the archive status set just above
    // may have changed it.
    bar->resize(bar->idealWidth(TimelineBar::Variant::b) - 1, 28);
    EXPECT_EQ(bar->variant(), TimelineBar::Variant::c);
    EXPECT_EQ(bar->barLayout()->barSpacing(), 8);
    for (auto [tool, name] : {std::pair{EditTool::pointer, "Pointer"}, {EditTool::range, "Range"}, {EditTool::blade, "Blade"}}) {
        EXPECT_EQ(bar->toolButton(tool)->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // With the text gone from the button, the accessible name is what still tells the tools
        // apart.
        EXPECT_EQ(bar->toolButton(tool)->accessibleName(), name);
    }
    EXPECT_EQ(bar->archiveLabel()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(bar->archiveLabel()->toolTip(), "The timeline shows an archived session");

    // Narrower than C still shows C: tools at the left, right group at the right edge.
    bar->resize(300, 28);
    // Positions are read next, so pending layout work has to run first.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->variant(), TimelineBar::Variant::c);
    EXPECT_EQ(bar->toolPicker()->x(), 0);
    const QWidget* right = bar->windowPicker()->parentWidget();
    // QRect::right() is the last column inside the rectangle, 299 for a group that ends at the
    // edge of a 300-point bar, hence the + 1.
    EXPECT_EQ(right->geometry().right() + 1, 300);
    // The 8 is the bar spacing checked above: a tool picker 90 points wide would put the transport
    // at 98.
    EXPECT_EQ(bar->transport()->x(), bar->toolPicker()->width() + 8);
}

TEST_F(TimelineBarTest, aCompactDeckMakesAAndBAlike) {
    // The bar is still 1400 points wide, where the transport is otherwise not compact, so the
    // compact form comes from this flag alone.
    bar->setCompact(true);
    EXPECT_EQ(bar->idealWidth(TimelineBar::Variant::a), bar->idealWidth(TimelineBar::Variant::b));
    EXPECT_TRUE(bar->transport()->compact());
}

TEST_F(TimelineBarTest, pickersWriteOnlyChanges) {
    int writes = 0;
    Connection watch = model->editTool.connect([&](const EditTool&) { ++writes; });
    // Pointer is expected to be the current tool already, so choosing it again must not notify the
    // model's observers.
    QTest::mouseClick(bar->toolButton(EditTool::pointer), Qt::LeftButton);
    EXPECT_EQ(writes, 0);
    QTest::mouseClick(bar->toolButton(EditTool::blade), Qt::LeftButton);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(model->editTool(), EditTool::blade);
    // Vazaro focus hides the tools.
    model->sidebar.set(SidebarItem::replay);
    EXPECT_TRUE(bar->toolPicker()->isHidden());
    // Leaving the replay item has to bring the tools back without a rebuild of the bar.
    model->sidebar.set(SidebarItem::programDelay);
    EXPECT_FALSE(bar->toolPicker()->isHidden());

    // A taken-over window checks neither framing; Up Next waits until it is available.
    bar->setMode(TimelineFramingMode::custom);
    EXPECT_FALSE(bar->framingButton(TimelineFraming::upNext)->isChecked());
    EXPECT_FALSE(bar->framingButton(TimelineFraming::live)->isChecked());
    EXPECT_FALSE(bar->framingButton(TimelineFraming::upNext)->isEnabled());
    EXPECT_TRUE(bar->framingButton(TimelineFraming::live)->isEnabled());
    QTest::mouseClick(bar->framingButton(TimelineFraming::live), Qt::LeftButton);
    // Comparing the whole list also shows that setMode reported no framing of its own: the click
    // is the single entry.
    EXPECT_EQ(chosen, std::vector<TimelineFraming>{TimelineFraming::live});
    // The check follows the mode, not the click.
    EXPECT_FALSE(bar->framingButton(TimelineFraming::live)->isChecked());
    // The latest mode is the one that checks the live button.
    bar->setMode(TimelineFramingMode::latest);
    EXPECT_TRUE(bar->framingButton(TimelineFraming::live)->isChecked());
}

TEST_F(TimelineBarTest, aHeadingNamedTimeline) {
    // Qt keeps ownership of the returned interface, so the test must not delete it.
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(bar->heading());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), "Timeline");
}

}  // namespace
}  // namespace velmorant
