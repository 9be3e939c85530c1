/*
 * Drives the main toolbar alone and inside a MainWindow: which items it shows, what their buttons
 * do, and how the customization dialog and the stored arrangement change it. Most tests build a
 * FakeAppState, click or trigger a real widget, then read shownItems(), itemWidget() or the
 * defaults store. Arrangements are lists of item ids, and the store has to hold its list before a
 * toolbar is built for that toolbar to start with it. Setting changes and clicks are checked at
 * once, without waiting, so the toolbar has to update within the call.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "app/Workspace.h"
#include "control/RecordingActions.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "ui/frame/MainToolbar.h"
#include "ui/frame/InputButton.h"
#include "ui/frame/LibraryMenu.h"
#include "ui/frame/MainWindow.h"
#include "ui/frame/OutputToggle.h"
#include "ui/frame/ProjectMenu.h"
#include "ui/frame/RecordControls.h"
#include "ui/frame/SettingsToolbarButton.h"
#include "ui/frame/StreamControls.h"
#include "ui/switching/DeckButtons.h"

namespace velmorant {
namespace {

using Ids = ToolbarArrangement::Ids;

// Finds the row by the id kept under Qt::UserRole, not by the label shown. An id that isn't listed
// adds a failure but doesn't end the test, and the current row stays as it was.
void select(QListWidget* list, const std::string& id) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toString().toStdString() == id) return list->setCurrentRow(row);
    ADD_FAILURE() << id << " is not listed";
}

TEST(MainToolbar, TheProjectItemAsksTheSourcesWhetherTheShowIsUnsavedAndActsThroughThem) {
    test::FakeAppState model;
    std::vector<std::string> calls;
    test::RecordingActions actions(calls);
    // Both are captured by reference below, so the test can change the answer and count the
    // questions while the toolbar lives.
    bool unsaved = false;
    int asked = 0;
    const MainToolbarSources of = MainToolbarSources::of(*model);
    // Only the actions are swapped for the recording ones. The other sources still come from the
    // model, and the last one is the question whether the show is unsaved.
    MainToolbar toolbar({actions, of.recording, of.switching, of.streaming, of.program, of.windows, of.project,
                         of.clocks, of.settings,
                         [&] {
                             ++asked;
                             return unsaved;
                         }},
                        {});
    auto* project = dynamic_cast<ProjectMenuView*>(toolbar.itemWidget("project"));
    ASSERT_NE(project, nullptr);
    project->refresh();
    EXPECT_GT(asked, 0);
    EXPECT_FALSE(project->shown().edited);
    unsaved = true;
    // Nothing announces that the flag flipped, so the view learns of it only by asking again in
    // refresh().
    project->refresh();
    EXPECT_TRUE(project->shown().edited);

    project->item("New Project")->trigger();
    // The whole list is compared, so this also shows that the two refreshes sent no action.
    EXPECT_EQ(calls, std::vector<std::string>{"newProjectCommand"});
}

TEST(MainToolbar, TheMainWindowShowsTheDeckToolbarAndOperatorModesButton) {
    test::FakeAppState model;
    MainWindow::Options options;
    options.skipStartupTask = true;
    std::vector<std::string> opened;
    options.openWindow = [&](std::string_view id) { opened.emplace_back(id); };
    MainWindow window(*model, std::move(options));
    window.resize(1400, 800);
    window.show();
    MainToolbar* toolbar = window.toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->objectName(), "deck");
    EXPECT_EQ(toolbar->shownItems(), ToolbarArrangement::defaults());
    ASSERT_NE(toolbar->recordControls(), nullptr);
    ASSERT_NE(toolbar->streamControls(), nullptr);
    EXPECT_EQ(toolbar->itemWidget("library"), nullptr);
    // The leading items stand left of the space, the trailing ones right of it.
    EXPECT_LT(toolbar->itemWidget("input")->geometry().right() + 100, toolbar->itemWidget("stream")->geometry().left());
    // On a toolbar 1400 pixels wide the right edge must lie beyond x = 1340, which leaves room for
    // margins but not for another item.
    EXPECT_GT(toolbar->itemWidget("settings")->geometry().right(), toolbar->width() - 60);

    // The setting alone adds the button, as the last item, and removes it again. Afterwards the
    // widget can't be found at all, so it is not merely hidden, and the arrangement is the default
    // one as before.
    model->settings().operatorMode.set(true);
    EXPECT_EQ(toolbar->shownItems().back(), "operatorMode");
    ASSERT_NE(toolbar->itemWidget("operatorMode"), nullptr);
    EXPECT_TRUE(toolbar->itemWidget("operatorMode")->isVisible());
    model->settings().operatorMode.set(false);
    EXPECT_EQ(toolbar->itemWidget("operatorMode"), nullptr);
    EXPECT_EQ(toolbar->shownItems(), ToolbarArrangement::defaults());

    // The settings button opens the settings window; it binds no key of its own.
    auto* settings = qobject_cast<QToolButton*>(toolbar->itemWidget("settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->toolTip(), "Settings (Ctrl+,)");
    EXPECT_EQ(settings->accessibleName(), "Settings");
    EXPECT_TRUE(settings->shortcut().isEmpty());
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"settings"});

    // The mixer button shows and hides the docked mixer, and brings its own window forward when
    // the mixer lives in one.
    auto* mixer = dynamic_cast<MixerButton*>(toolbar->itemWidget("mixer"));
    ASSERT_NE(mixer, nullptr);
    // Reads the store on each call, so the checks see what a click saved and not what the button
    // believes.
    const auto placement = [&] { return model->settings().defaults()->object(WorkspaceLayout::mixerPlacementKey); };
    // The first click stores "docked" and the second "hidden", so the mixer counts as not docked
    // at the start.
    QTest::mouseClick(mixer, Qt::LeftButton);
    EXPECT_EQ(placement(), nlohmann::json("docked"));
    QTest::mouseClick(mixer, Qt::LeftButton);
    EXPECT_EQ(placement(), nlohmann::json("hidden"));
    // This writes to the store directly, with no click. The list is cleared because the settings
    // click above left an entry in it.
    model->settings().defaults()->set(WorkspaceLayout::mixerPlacementKey, "window");
    opened.clear();
    QTest::mouseClick(mixer, Qt::LeftButton);
    // With the mixer in its own window a click must leave the placement alone. Storing "docked" or
    // "hidden" here would pull the mixer out of its window.
    EXPECT_EQ(placement(), nlohmann::json("window"));
    EXPECT_EQ(opened, std::vector<std::string>{"audio-mixer"});
}

TEST(MainToolbar, TheCustomizationDialogKeepsTheFixedItemsAndStoresEveryChange) {
    test::FakeAppState model;
    MainToolbar toolbar(*model, {});
    toolbar.resize(1200, 40);
    toolbar.show();
    // The dialog is not modal, so the toolbar can be checked while it stays open, and each change
    // shows up there without a confirming step.
    auto* dialog = static_cast<ToolbarCustomizeDialog*>(toolbar.customize());
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());

    // The three buttons follow the selected row, so each fixed item is selected before they are
    // checked. Moving is barred as well as removing.
    for (const char* fixed : {"record", "stream", "output"}) {
        select(dialog->presentList(), fixed);
        EXPECT_FALSE(dialog->removeButton()->isEnabled()) << fixed;
        EXPECT_FALSE(dialog->upButton()->isEnabled()) << fixed;
        EXPECT_FALSE(dialog->downButton()->isEnabled()) << fixed;
    }

    select(dialog->availableList(), "library");
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    // The added item does not go to the end: it lands after "output" and before "mixer".
    const Ids withLibrary{"project", "record", "input", "stream", "output", "library", "mixer", "inspector", "settings"};
    EXPECT_EQ(toolbar.shownItems(), withLibrary);
    EXPECT_NE(toolbar.itemWidget("library"), nullptr);
    // Reading the store back shows that the click itself saved the list, while the dialog is still
    // open.
    EXPECT_EQ(ToolbarArrangement::read(*model->settings().defaults()), withLibrary);
    // "library" was the one item on offer. "operatorMode" is not shown either, but it must not be
    // offered, since its setting decides about it.
    EXPECT_EQ(dialog->availableList()->count(), 0);

    select(dialog->presentList(), "project");
    ASSERT_TRUE(dialog->removeButton()->isEnabled());
    QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
    EXPECT_EQ(toolbar.itemWidget("project"), nullptr);
    // The selection is made anew because removing "project" has changed the rows.
    select(dialog->presentList(), "settings");
    QTest::mouseClick(dialog->upButton(), Qt::LeftButton);
    // One step up swaps neighbours: "mixer", "inspector", "settings" becomes "mixer", "settings",
    // "inspector".
    EXPECT_EQ(toolbar.shownItems(),
              (Ids{"record", "input", "stream", "output", "library", "mixer", "settings", "inspector"}));

    // One click undoes all three changes: the added library, the removed project and the moved
    // settings.
    QTest::mouseClick(dialog->defaultsButton(), Qt::LeftButton);
    EXPECT_EQ(toolbar.shownItems(), ToolbarArrangement::defaults());
}

TEST(MainToolbar, ItsContextMenuOpensTheCustomizationDialog) {
    test::FakeAppState model;
    MainToolbar toolbar(*model, {});
    toolbar.resize(1200, 40);
    toolbar.show();
    QStringList offered;
    // The menu runs its own loop: choose its command once it shows.
    QTimer::singleShot(0, &toolbar, [&] {
        // The toolbar hands out no pointer to its menu, so it is found as the active popup. If
        // none is up, the list stays empty and the check on it fails.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) offered << action->text();
        menu->actions().first()->trigger();
        // Triggering the action by code does not close the popup. Closing it ends the menu's loop,
        // and only then does sendEvent below return.
        menu->close();
    });
    // The event is delivered directly, so both checks after it run once the menu has come and
    // gone.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(600, 20), toolbar.mapToGlobal(QPoint(600, 20)));
    QApplication::sendEvent(&toolbar, &event);
    EXPECT_EQ(offered, QStringList{"Customize Toolbar\u2026"});
    EXPECT_NE(toolbar.findChild<ToolbarCustomizeDialog*>(), nullptr);
}

TEST(MainToolbar, AStoredArrangementIsShownAsStoredAndADamagedOneAsTheDefaults) {
    auto store = std::make_shared<InMemoryDefaultsStore>();
    // Three rules in one list: "nonsense" is dropped, "settings" is shown last although stored
    // first, and items that are not stored, such as "project" or "input", are not added back.
    store->set(ToolbarArrangement::storageKey, nlohmann::json::array({"settings", "record", "nonsense", "stream", "output"}));
    test::FakeAppState model{test::makeState(store)};
    MainToolbar toolbar(*model, {});
    EXPECT_EQ(toolbar.shownItems(), (Ids{"record", "stream", "output", "settings"}));

    auto damaged = std::make_shared<InMemoryDefaultsStore>();
    // Valid JSON of the wrong shape, an object where a list belongs, so nothing in it is used, not
    // even "record".
    damaged->set(ToolbarArrangement::storageKey, nlohmann::json{{"record", true}});
    test::FakeAppState other{test::makeState(damaged)};
    MainToolbar fallback(*other, {});
    EXPECT_EQ(fallback.shownItems(), ToolbarArrangement::defaults());
}

TEST(MainToolbar, EveryItemIsItsOwnViewAndTheGearFollowsTheAppearance) {
    test::FakeAppState model;
    // "library" is not among the defaults and "operatorMode" depends on its setting. Both are
    // arranged before the toolbar is built so that each id in the table has a widget.
    ToolbarArrangement::write(*model->settings().defaults(),
                              ToolbarArrangement::added(ToolbarArrangement::read(*model->settings().defaults()), "library"));
    model->settings().operatorMode.set(true);
    std::vector<std::string> opened;
    MainToolbar::Environment environment;
    environment.openSettings = [&] { opened.emplace_back("settings"); };
    MainToolbar toolbar(*model, std::move(environment));
    toolbar.resize(1600, 40);
    toolbar.show();
    using Check = bool (*)(QWidget*);
    const std::vector<std::pair<std::string, Check>> views{
        {"project", [](QWidget* w) { return dynamic_cast<ProjectMenuView*>(w) != nullptr; }},
        {"record", [](QWidget* w) { return dynamic_cast<RecordControlsView*>(w) != nullptr; }},
        {"input", [](QWidget* w) { return dynamic_cast<InputButtonView*>(w) != nullptr; }},
        {"stream", [](QWidget* w) { return dynamic_cast<StreamControlsView*>(w) != nullptr; }},
        {"output", [](QWidget* w) { return dynamic_cast<OutputToggleView*>(w) != nullptr; }},
        {"library", [](QWidget* w) { return dynamic_cast<LibraryMenuView*>(w) != nullptr; }},
        {"mixer", [](QWidget* w) { return dynamic_cast<MixerButton*>(w) != nullptr; }},
        {"inspector", [](QWidget* w) { return dynamic_cast<InspectorButtonView*>(w) != nullptr; }},
        {"settings", [](QWidget* w) { return dynamic_cast<SettingsToolbarButton*>(w) != nullptr; }},
        {"operatorMode", [](QWidget* w) { return dynamic_cast<OperatorModeButtonView*>(w) != nullptr; }},
    };
    // Guards the table: an item added to ToolbarArrangement without a row here stops the test
    // instead of going unchecked.
    ASSERT_EQ(views.size(), ToolbarArrangement::items().size());
    for (const auto& [id, isItsView] : views) {
        QWidget* widget = toolbar.itemWidget(id);
        ASSERT_NE(widget, nullptr) << id;
        EXPECT_TRUE(isItsView(widget)) << id;
        EXPECT_EQ(widget->objectName().toStdString(), id);
    }

    auto* gear = static_cast<SettingsToolbarButton*>(toolbar.itemWidget("settings"));
    EXPECT_EQ(gear->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // A palette that arrives later (the window's appearance at its first show) repaints the gear
    // in the new text colour.
    const auto inked = [&](const QColor& ink) {
        const QImage image = gear->icon().pixmap(32).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Faint edge pixels are skipped by the alpha limit, as their colour is unreliable.
                // Each channel may be off by up to 7, so for a red of 230 anything from 223 to 237
                // passes.
                if (pixel.alpha() > 200 && std::abs(pixel.red() - ink.red()) < 8 && std::abs(pixel.green() - ink.green()) < 8 &&
                    std::abs(pixel.blue() - ink.blue()) < 8)
                    return true;
            }
        return false;
    };
    // Two colours are tried in turn, so an icon repainted only the first time would fail on the
    // second.
    for (const QColor ink : {QColor(230, 30, 40), QColor(20, 200, 60)}) {
        QPalette palette = toolbar.palette();
        palette.setColor(QPalette::ButtonText, ink);
        // The palette is set on the toolbar and reaches the gear by inheritance, as a window's
        // palette would.
        toolbar.setPalette(palette);
        EXPECT_TRUE(inked(ink)) << ink.name().toStdString();
    }
    // The click must still work after the repaints, and it runs the openSettings callback given in
    // the environment.
    QTest::mouseClick(gear, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{"settings"});
}

}  // namespace
}  // namespace velmorant
