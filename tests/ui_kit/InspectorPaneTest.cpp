// The inspector panes' chrome: the header's fixed height, its status rule (no status for an
// empty text, elided before the title gives way) and the two button looks.
#include "ui/kit/InspectorPane.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

void layOut(QWidget& widget, int width) {
    widget.resize(width, widget.sizeHint().height());
    widget.show();
    widget.layout()->activate();
}

TEST(InspectorPaneHeader, AnEmptyStatusLeavesNoStatusAndTheHeightIsFixed) {
    InspectorPaneHeader bare(QStringLiteral("Diagnostics"));
    EXPECT_EQ(bare.statusView(), nullptr);
    InspectorPaneHeader empty(QStringLiteral("Diagnostics"), QString());
    EXPECT_EQ(empty.statusView(), nullptr);

    InspectorPaneHeader withActions(QStringLiteral("Diagnostics"), QStringLiteral("3 clips"));
    withActions.addAction(new QToolButton);
    withActions.addAction(new QPushButton(QStringLiteral("Copy")));
    for (InspectorPaneHeader* header : {&bare, &withActions}) {
        layOut(*header, 400);
        EXPECT_EQ(header->height(), 36);
        // The trailing padding stays whether or not there are actions.
        EXPECT_EQ(header->layout()->contentsMargins(), QMargins(12, 0, 12, 0));
    }
    ASSERT_NE(withActions.statusView(), nullptr);
    EXPECT_EQ(withActions.shownStatus(), QStringLiteral("3 clips"));
    // The title is the pane's heading for assistive technologies.
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(withActions.titleLabel());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Diagnostics"));

    // A status that becomes empty goes away; a custom view stands in its place.
    withActions.setStatus(QString());
    EXPECT_EQ(withActions.statusView(), nullptr);
    auto* word = new QLabel(QStringLiteral("LIVE"));
    InspectorPaneHeader custom(QStringLiteral("Stream"), word);
    EXPECT_EQ(custom.statusView(), word);
    EXPECT_EQ(word->font().pointSizeF(), Fonts::callout().pointSizeF());
}

TEST(InspectorPaneHeader, ANarrowPaneCutsTheStatusNotTheTitle) {
    InspectorPaneHeader header(QStringLiteral("Clips"),
                               QStringLiteral("124 clips · 12 exporting · a long status that cannot fit"));
    header.addAction(new QToolButton);
    layOut(header, 180);
    EXPECT_TRUE(header.shownStatus().endsWith(QChar(0x2026))) << header.shownStatus().toStdString();
    EXPECT_EQ(header.titleLabel()->width(), header.titleLabel()->sizeHint().width());
    EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("Clips"));

    layOut(header, 900);
    EXPECT_FALSE(header.shownStatus().endsWith(QChar(0x2026)));
}

TEST(InspectorChrome, HeaderButtonsAreFlatAndBottomBarButtonsBordered) {
    InspectorPaneHeader header(QStringLiteral("Media"));
    auto* tool = new QToolButton;
    auto* push = new QPushButton(QStringLiteral("Add"));
    header.addAction(tool);
    header.addAction(push);
    EXPECT_TRUE(tool->autoRaise());
    EXPECT_TRUE(push->isFlat());

    InspectorBottomBar bar;
    auto* open = new QPushButton(QStringLiteral("Open Folder"));
    bar.addControl(open);
    EXPECT_FALSE(open->isFlat());
    EXPECT_EQ(open->font().pointSizeF(), push->font().pointSizeF());  // both small

    // One button sits at the trailing edge, 12 px in; a bar narrower than it keeps the padding.
    layOut(bar, 400);
    EXPECT_EQ(bar.row()->width() - open->geometry().right() - 1, 12);
    EXPECT_EQ(bar.row()->layout()->contentsMargins(), QMargins(12, 12, 12, 12));
    layOut(bar, 40);
    EXPECT_EQ(bar.row()->layout()->contentsMargins(), QMargins(12, 12, 12, 12));
}

TEST(InspectorPaneHeader, TheStatusTakesTheSecondaryInkOfTheAppearanceShown) {
    // A text status and a status view alike: drawn dark-on-light in a light pane, light-on-dark
    // in a dark one, also when the pane changes its appearance after it was built.
    QWidget pane;
    auto* column = new QVBoxLayout(&pane);
    auto* text = new InspectorPaneHeader(QStringLiteral("Clips"), QStringLiteral("3 clips"));
    auto* view = new InspectorPaneHeader(QStringLiteral("Stream"), new QLabel(QStringLiteral("LIVE")));
    column->addWidget(text);
    column->addWidget(view);
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark, AppearanceMode::light}) {
        pane.setPalette(*WindowRegistry::palette(mode));
        const ColorScheme scheme = mode == AppearanceMode::dark ? ColorScheme::dark : ColorScheme::light;
        for (InspectorPaneHeader* header : {text, view})
            EXPECT_EQ(header->statusView()->palette().color(QPalette::WindowText), Theme::secondary(scheme));
    }
}

}  // namespace
}  // namespace velmorant
