#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "settings/AppSettings.h"
#include "ui/frame/MainWindow.h"
#include "ui/frame/SheetPresenter.h"
#include "ui/inputsetup/DeviceSelectionView.h"
#include "ui/frame/WindowSheets.h"
#include "TestWindowOptions.h"

namespace velmorant {
namespace {

using Sheet = SheetPresenter::Sheet;

class WindowSheets : public testing::Test {
protected:
    WindowSheets() {
        model->services.forceSet(services);
        window = std::make_unique<MainWindow>(*model, testOptions());
        window->resize(1200, 800);
        window->show();
    }
    SheetPresenter& sheets() { return window->sheets(); }
    /// Runs what the window left for the next turns of the event loop.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    /// Waits until `sheet` is up and returns its dialog as `T`.
    template <class T>
    T* waitForSheet(Sheet sheet) {
        if (!QTest::qWaitFor([&] { return sheets().shown() == sheet; })) return nullptr;
        auto* dialog = dynamic_cast<T*>(sheets().dialog());
        return dialog && dialog->isVisible() && dialog->isModal() ? dialog : nullptr;
    }
    bool checklistSeen() {
        return model->settings().defaults()->object(RootView::checklistSeenKey) == nlohmann::json(true);
    }

    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::unique_ptr<MainWindow> window;
};

TEST_F(WindowSheets, TheChecklistsInputRowClosesItBeforeTheInputPickerOpens) {
    window->shellActions().showChecklist();
    auto* checklist = waitForSheet<ShowChecklist>(Sheet::checklist);
    ASSERT_NE(checklist, nullptr);
    QPointer<QDialog> closing = checklist;
    QTest::mouseClick(checklist->button("input"), Qt::LeftButton);
    // The checklist has gone; the picker waits for its dismissal.
    EXPECT_TRUE(!closing || !closing->isVisible());
    EXPECT_FALSE(window->root().isChecklistPresented());
    EXPECT_FALSE(model->isDeviceSheetPresented());
    ASSERT_NE(waitForSheet<DeviceSelectionView>(Sheet::inputPicker), nullptr);
    EXPECT_TRUE(model->isDeviceSheetPresented());
    EXPECT_TRUE(checklistSeen());
    EXPECT_EQ(window->root().checklistFollowUp(), std::nullopt);

    // Closing the picker writes its flag back.
    QTest::keyClick(sheets().dialog(), Qt::Key_Escape);
    EXPECT_FALSE(model->isDeviceSheetPresented());
}

TEST_F(WindowSheets, ClosingTheChecklistWithoutAFollowUpOnlyMarksItSeen) {
    struct Way {
        std::string name;
        std::function<void(ShowChecklist&)> close;
    };
    const std::vector<Way> ways{
        {"Done", [](ShowChecklist& c) { QTest::mouseClick(c.button("done"), Qt::LeftButton); }},
        {"Return", [](ShowChecklist& c) { QTest::keyClick(&c, Qt::Key_Return); }},
        {"Escape", [](ShowChecklist& c) { QTest::keyClick(&c, Qt::Key_Escape); }},
        {"cleared elsewhere", [this](ShowChecklist&) { window->root().setChecklistPresented(false); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        model->settings().defaults()->set(RootView::checklistSeenKey, false);
        window->shellActions().showChecklist();
        auto* checklist = waitForSheet<ShowChecklist>(Sheet::checklist);
        ASSERT_NE(checklist, nullptr);
        way.close(*checklist);
        ASSERT_TRUE(QTest::qWaitFor([&] { return checklistSeen(); }));
        settle();
        EXPECT_FALSE(window->root().isChecklistPresented());
        EXPECT_EQ(sheets().shown(), std::nullopt);
        EXPECT_FALSE(model->isDeviceSheetPresented());
        EXPECT_FALSE(window->root().isDrawerPresented());
    }
}

TEST_F(WindowSheets, TheChecklistsStreamRowLeavesOperatorModeForTheStreamTab) {
    model->settings().operatorMode.set(true);
    window->shellActions().showChecklist();
    auto* checklist = waitForSheet<ShowChecklist>(Sheet::checklist);
    ASSERT_NE(checklist, nullptr);
    // A row that acts on the model leaves the sheet open.
    QTest::mouseClick(checklist->button("delay"), Qt::LeftButton);
    settle();
    EXPECT_EQ(sheets().shown(), Sheet::checklist);
    QTest::mouseClick(checklist->button("stream"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->inspector()->isVisible(); }));
    EXPECT_FALSE(model->settings().operatorMode());
    EXPECT_EQ(window->root().drawerTab(), ShelfTab::stream);
    EXPECT_TRUE(checklistSeen());
    EXPECT_EQ(sheets().shown(), std::nullopt);
}

TEST_F(WindowSheets, AnSRTRequestWithAnotherIdGetsASheetOfItsOwn) {
    SRTInputSheetRequest first;
    model->srtInputSheet.set(first);
    auto* sheet = waitForSheet<SRTInputSheet>(Sheet::srtInput);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->request(), first);
    QPointer<QDialog> firstDialog = sheet;

    SRTInputSheetRequest second;
    second.addToSwitcher = true;
    second.setting = SRTInputSetting{};
    second.setting->name = "Field camera";
    model->srtInputSheet.set(second);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* now = dynamic_cast<SRTInputSheet*>(sheets().dialog());
        return now && now->request() == second && now->isVisible();
    }));
    EXPECT_TRUE(!firstDialog || !firstDialog->isVisible());
    EXPECT_EQ(model->srtInputSheet(), second) << "replacing the sheet answers nothing";

    QTest::keyClick(sheets().dialog(), Qt::Key_Escape);
    EXPECT_EQ(model->srtInputSheet(), std::nullopt);
}

TEST_F(WindowSheets, TheYouTubeSheetStartsFromThePrefillWhichOneShowingConsumes) {
    model->youTubeInputPrefill.set("https://youtu.be/abc");
    model->isYouTubeInputSheetPresented.set(true);
    auto* sheet = waitForSheet<AddFromYouTubeSheet>(Sheet::youTubeInput);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->address(), "https://youtu.be/abc");
    EXPECT_TRUE(sheet->asInput());
    EXPECT_EQ(sheet->folderID(), std::nullopt);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(model->isYouTubeInputSheetPresented());
    EXPECT_EQ(model->youTubeInputPrefill(), std::nullopt);

    model->isYouTubeInputSheetPresented.set(true);
    sheet = waitForSheet<AddFromYouTubeSheet>(Sheet::youTubeInput);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->address(), "");
}

TEST_F(WindowSheets, OneSheetAtATimeAndWaitingFlagsOpenInOrder) {
    // Raised in one turn: the earlier sheet in the order opens first, whatever was raised first.
    model->srtInputSheet.set(SRTInputSheetRequest{});
    model->isDeviceSheetPresented.set(true);
    ASSERT_NE(waitForSheet<DeviceSelectionView>(Sheet::inputPicker), nullptr);
    // Raised meanwhile: they wait; one cleared while it waits is dropped.
    model->streamsModel.isGoLiveSheetPresented.set(true);
    model->delayEditsModel.isReturnToLiveSheetPresented.set(true);
    settle();
    EXPECT_EQ(sheets().shown(), Sheet::inputPicker);
    model->streamsModel.isGoLiveSheetPresented.set(false);

    QTest::keyClick(sheets().dialog(), Qt::Key_Escape);
    ASSERT_NE(waitForSheet<ReturnToLiveSheet>(Sheet::returnToLive), nullptr);
    EXPECT_TRUE(model->srtInputSheet().has_value());
    // A flag cleared from the model closes its sheet; the next one follows.
    model->delayEditsModel.isReturnToLiveSheetPresented.set(false);
    ASSERT_NE(waitForSheet<SRTInputSheet>(Sheet::srtInput), nullptr);
    EXPECT_FALSE(model->streamsModel.isGoLiveSheetPresented());
}

TEST_F(WindowSheets, AWindowThatGoesLeavesItsSheetPendingInTheModel) {
    model->streamsModel.isGoLiveSheetPresented.set(true);
    ASSERT_NE(waitForSheet<GoLiveSheet>(Sheet::goLive), nullptr);
    window->close();
    settle();
    EXPECT_TRUE(model->streamsModel.isGoLiveSheetPresented());
    EXPECT_EQ(sheets().shown(), std::nullopt);
    // Back on screen, the sheet is asked for again.
    window->show();
    ASSERT_NE(waitForSheet<GoLiveSheet>(Sheet::goLive), nullptr);
    // A window destroyed with a sheet up writes nothing either.
    window.reset();
    settle();
    EXPECT_TRUE(model->streamsModel.isGoLiveSheetPresented());
}

TEST_F(WindowSheets, TheEditHistorySheetClosesOnDoneEscapeAndReturnInTheReasonField) {
    struct Way {
        std::string name;
        std::function<void(EditHistorySheet&)> close;
    };
    const std::vector<Way> ways{
        {"Done", [](EditHistorySheet& s) { QTest::mouseClick(s.doneButton(), Qt::LeftButton); }},
        {"Escape", [](EditHistorySheet& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {"Return in the reason field",
         [](EditHistorySheet& s) {
             QTest::keyClicks(s.panel()->reasonField(), "Crowd");
             QTest::keyClick(s.panel()->reasonField(), Qt::Key_Return);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        window->shellActions().showEditHistory();
        auto* sheet = waitForSheet<EditHistorySheet>(Sheet::editHistory);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->panel()->width(), 360);
        // Undo and redo leave the sheet open.
        QTest::mouseClick(sheet->panel()->undoButton(), Qt::LeftButton);
        QTest::mouseClick(sheet->panel()->redoButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(sheets().dialog(), sheet);
        EXPECT_TRUE(sheet->isVisible());
        way.close(*sheet);
        EXPECT_FALSE(window->root().isEditHistoryPresented());
        settle();
        EXPECT_EQ(sheets().shown(), std::nullopt);
    }
    // The reason typed stays for the next removal.
    EXPECT_EQ(model->delayEditsModel.editReason(), "Crowd");
}

}  // namespace
}  // namespace velmorant
