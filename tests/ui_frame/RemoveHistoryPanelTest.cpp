#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ViewTestSupport.h"
#include "ui/deck/CommandStrip.h"
#include "ui/editpoints/EditPointsGroup.h"
#include "ui/frame/MainWindow.h"
#include "ui/frame/WindowSheets.h"

namespace velmorant {
namespace {

TEST(RemoveHistoryPanel, theDeckWindowsRemoveOpensTheEditHistoryPanelWhoseReturnClosesIt) {
    test::FakeAppState model;
    MainWindow::Options options;
    options.skipStartupTask = true;
    MainWindow window(*model, options);
    window.resize(1400, 800);
    window.show();
    auto* strip = dynamic_cast<CommandStrip*>(window.findChild<QWidget*>("CommandStrip"));
    ASSERT_TRUE(strip);

    strip->editPoints()->setShowsHistory(true);
    EditHistoryPopup* popup = strip->editPoints()->historyPopup();
    ASSERT_TRUE(popup);
    auto* panel = dynamic_cast<EditHistoryPopover*>(popup->content());
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->reasonField(), "Swearing");
    EXPECT_EQ(model->delayEditsModel.editReason(), "Swearing");
    QTest::keyClick(panel->reasonField(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !strip->showsHistory(); }));
}

}  // namespace
}  // namespace velmorant
