#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "Eventually.h"
#include "ToolbarItemValues.h"
#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "ui/frame/InputButton.h"
#include "ui/frame/LibraryMenu.h"
#include "ui/frame/MainToolbar.h"
#include "ui/frame/MainWindow.h"
#include "ui/frame/OutputToggle.h"
#include "ui/frame/ProjectMenu.h"
#include "ui/frame/RecordControls.h"
#include "ui/frame/model/ToolbarArrangement.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Theme.h"
#include "ui/menus/AppCommands.h"
#include "ui/outputs/FakeScreenDirectory.h"
#include "ui/shelf/ShelfDrawer.h"
#include "TestWindowOptions.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

using test::eventually;

using test::longName;

// ---- Project menu.

TEST(ProjectMenuView, ALongOrMultiLineNameIsOneMiddleElidedLineOf200PixelsAtMost) {
    test::FakeAppState model;
    ProjectMenuView view(*model, model->projectModel, model->settings(), [&] { return model->showIsUnsaved(); });
    QTemporaryDir folder;
    for (const std::string& name : {longName, std::string("First line\nsecond line")}) {
        model->projectModel.projectURL.set(fs::path(folder.path().toStdString()) / (name + ".velmorantproject"));
        view.refresh();
        view.resize(view.sizeHint());
        view.show();
        ElidingLabel* label = view.nameLabel();
        EXPECT_LE(label->width(), 200);
        EXPECT_FALSE(label->shownText().contains('\n'));
        EXPECT_EQ(view.toolTip(), QString::fromStdString(name + " is saved."));
    }
    EXPECT_TRUE(view.nameLabel()->shownText().startsWith("First line"));
    model->projectModel.projectURL.set(fs::path(folder.path().toStdString()) / (longName + ".velmorantproject"));
    view.refresh();
    EXPECT_TRUE(view.nameLabel()->shownText().contains(QChar(0x2026)));
    EXPECT_TRUE(view.nameLabel()->shownText().startsWith("aaa"));
    EXPECT_TRUE(view.nameLabel()->shownText().endsWith("zzz"));
}

TEST(ProjectMenuView, SavingThroughTheMenuNamesTheShowAndDropsEdited) {
    test::FakeAppState model;
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "Friday Match.velmorantproject";
    int panels = 0;
    model->projectModel.chooseFileToSave = [&](const std::string& name, const auto&, const std::string&) {
        ++panels;
        EXPECT_EQ(name, "Untitled Show");
        return std::optional<fs::path>(file);
    };
    ProjectMenuView view(*model, model->projectModel, model->settings(), [&] { return model->showIsUnsaved(); });
    view.show();
    // An input chosen: a show worth saving.
    model->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer{}, "camera-1"});
    ASSERT_TRUE(eventually([&] { return view.editedLabel()->isVisible(); }));
    EXPECT_EQ(view.nameLabel()->text(), "Untitled Show");
    ASSERT_NE(view.item("Show in File Manager"), nullptr);
    EXPECT_FALSE(view.item("Show in File Manager")->isVisible());

    view.item("Save Project")->trigger();
    EXPECT_EQ(panels, 1);
    ASSERT_TRUE(fs::exists(file));
    ASSERT_TRUE(eventually([&] { return view.nameLabel()->text() == "Friday Match"; }));
    EXPECT_FALSE(view.editedLabel()->isVisible());
    EXPECT_EQ(view.accessibleName(), "Project Friday Match");
    EXPECT_TRUE(view.item("Show in File Manager")->isVisible());

    // A change, then Save Project again: in place, without the panel.
    model->settings().switcherFadeSeconds.set(model->settings().switcherFadeSeconds() + 1);
    ASSERT_TRUE(eventually([&] { return view.editedLabel()->isVisible(); }));
    view.item("Save Project")->trigger();
    ASSERT_TRUE(eventually([&] { return !view.editedLabel()->isVisible(); }));
    EXPECT_EQ(panels, 1);
    // The menu binds no keys of its own.
    for (QAction* action : view.menu()->actions()) EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
}

TEST(ProjectMenuView, NewProjectWhileRecordingIsRefusedAndChangesNothing) {
    test::FakeAppState model;
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "Show.velmorantproject";
    model->projectModel.projectURL.set(file);
    EngineStatus engine = model->engine();
    engine.captureState = CaptureState::capturing();
    model->engine.set(engine);
    ProjectMenuView view(*model, model->projectModel, model->settings(), [&] { return model->showIsUnsaved(); });
    view.item("New Project")->trigger();
    model.drain();
    EXPECT_EQ(model->projectModel.projectURL(), file);
    ASSERT_FALSE(model->alertsModel.alerts().empty());
    EXPECT_EQ(model->alertsModel.alerts().back().title, "Stop recording first");
}

// ---- Input button.

using test::format1080i5994;

TEST(InputButtonView, ALongNameIsCutAt220PixelsAndTheFormatStaysWhole) {
    test::FakeAppState model;
    InputButtonView view(*model, *model);
    EXPECT_EQ(view.nameLabel()->text(), "Select Input\u2026");
    EngineStatus engine = model->engine();
    engine.deviceID = CaptureDeviceID{CaptureManufacturer{}, "cam"};
    engine.deviceName = longName;
    engine.monitorState = CaptureState::capturing();
    engine.monitorSignal = SignalStatus::locked(format1080i5994());
    model->engine.set(engine);
    view.resize(view.sizeHint());
    view.show();
    EXPECT_LE(view.nameLabel()->width(), 220);
    EXPECT_TRUE(view.nameLabel()->shownText().contains(QChar(0x2026)));
    EXPECT_EQ(view.formatLabel()->text(), "\u00B7 1080i59.94");
    EXPECT_GE(view.formatLabel()->width(), view.formatLabel()->sizeHint().width());
    EXPECT_EQ(view.accessibleName(), QString::fromStdString("Input " + longName + ", 1080i59.94"));
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_TRUE(model->isDeviceSheetPresented());
}

// ---- Output toggle.

void setShowing(AppState& state, bool showing) {
    ProgramStatus program = state.program();
    program.outputWindowShowing = showing;
    state.program.set(program);
}

TEST(OutputToggleView, AClickFlipsTheSettingOnceInEveryCondition) {
    test::FakeAppState model;
    FakeScreenDirectory screens({{"eDP-1", "Built-in", QRect(0, 0, 1920, 1080), true}});
    OutputToggleView toggle(*model, *model, model->settings(), &screens);
    toggle.resize(toggle.sizeHint());
    toggle.show();
    struct Case {
        bool showing, wanted;
    } cases[] = {{false, false}, {false, true}, {true, true}, {true, false}};
    for (const Case& c : cases) {
        model->settings().showOutputWindow.set(c.wanted);
        setShowing(*model, c.showing);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        EXPECT_EQ(model->settings().showOutputWindow(), !c.wanted) << c.showing << c.wanted;
        // The toggle shows what the model holds, not what the click proposed.
        EXPECT_EQ(toggle.isChecked(), model->settings().showOutputWindow());
    }
    // A display that comes or goes renames the one the help names.
    model->settings().showOutputWindow.set(false);
    setShowing(*model, false);
    screens.plug({"HDMI-1", "Projector", QRect(1920, 0, 1920, 1080), false});
    ASSERT_TRUE(eventually([&] { return toggle.toolTip().contains("Projector"); }));
}

TEST(OutputToggleView, OutputOnIsFilledWithTheOnAirRedInBothAppearances) {
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        test::FakeAppState model;
        FakeScreenDirectory screens;
        OutputToggleView toggle(*model, *model, model->settings(), &screens);
        toggle.setPalette(WindowRegistry::palette(mode).value_or(QPalette()));
        model->settings().showOutputWindow.set(true);
        setShowing(*model, true);
        ASSERT_EQ(toggle.text(), "Output On");
        EXPECT_TRUE(toggle.isProminent());
        const QImage image = test::grabbed(toggle);
        const QPoint probe(toggle.height() / 2 + 1, 3);
        EXPECT_TRUE(test::near(image.pixelColor(probe), QColor(0xC0, 0x00, 0x13), 3))
            << int(mode) << " " << image.pixelColor(probe).name().toStdString();
        setShowing(*model, false);
        EXPECT_EQ(toggle.text(), "Output Waiting");
        EXPECT_FALSE(toggle.isProminent());
        EXPECT_EQ(toggle.accessibleDescription(), "Waiting for its display");
    }
}

TEST(OutputToggleView, TheLabelFollowsTheWindowsAppearance) {
    test::FakeAppState model;
    FakeScreenDirectory screens;
    QWidget window;
    window.setPalette(WindowRegistry::palette(AppearanceMode::light).value_or(QPalette()));
    auto* toggle = new OutputToggleView(*model, *model, model->settings(), &screens, &window);
    // "Output" in the primary colour, "Output Waiting" in the caution ink.
    for (bool wanted : {false, true}) {
        model->settings().showOutputWindow.set(wanted);
        for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark, AppearanceMode::light}) {
            window.setPalette(WindowRegistry::palette(mode).value_or(QPalette()));
            const ColorScheme scheme = mode == AppearanceMode::dark ? ColorScheme::dark : ColorScheme::light;
            const QColor expected = wanted ? Theme::inkColor(Theme::Role::caution, scheme) : Theme::primary(scheme);
            EXPECT_EQ(toggle->palette().color(QPalette::ButtonText), expected)
                << toggle->text().toStdString() << " " << int(mode);
        }
    }
}

/// The colour of an icon's drawn part (a symbol is drawn in one colour).
QColor iconInk(const QIcon& icon) {
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) return QColor(image.pixel(x, y));
    return {};
}

TEST(ToolbarSymbols, TheRecordLibraryAndInspectorSymbolsFollowTheWindowsAppearance) {
    test::FakeAppState model;
    QWidget window;
    window.setPalette(WindowRegistry::palette(AppearanceMode::light).value_or(QPalette()));
    auto* record = new RecordControlsView(*model, *model, *model, model->settings(), &window);
    auto* library = new LibraryMenuView({}, &window);
    auto* inspector = new InspectorButtonView(model->settings(), DeckShellActions{}, &window);
    for (AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light}) {
        const QPalette palette = WindowRegistry::palette(mode).value_or(QPalette());
        window.setPalette(palette);
        const QColor text = palette.color(QPalette::ButtonText);
        EXPECT_EQ(iconInk(record->button()->icon()), text) << int(mode);
        EXPECT_EQ(iconInk(library->icon()), text) << int(mode);
        EXPECT_EQ(iconInk(inspector->icon()), text) << int(mode);
    }
}

// ---- Library menu, inspector and operator-mode buttons, in a built window.

/// A deck window over `state`, on screen.
std::unique_ptr<MainWindow> shownWindow(AppState& state, std::vector<std::string>* opened = nullptr) {
    auto window = std::make_unique<MainWindow>(state, testOptions(opened));
    window->resize(1600, 900);
    window->show();
    return window;
}

void addLibrary(AppState& state) {
    ToolbarArrangement::write(*state.settings().defaults(),
                              ToolbarArrangement::added(ToolbarArrangement::read(*state.settings().defaults()), "library"));
}

TEST(LibraryMenu, RowsAreTheViewMenusTabActionsAndEveryShortcutIsBoundOnce) {
    test::FakeAppState model;
    addLibrary(*model);
    model->settings().operatorMode.set(true);
    const auto window = shownWindow(*model);
    auto* library = dynamic_cast<LibraryMenuView*>(window->toolbar()->itemWidget("library"));
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->toolTip().toStdString(),
              "Library (Ctrl+Alt+1\u20135). Opens Clips, Media, Recordings, Stream or Diagnostics in the inspector.");
    Q_EMIT library->libraryMenu()->aboutToShow();
    const QList<QAction*> rows = library->libraryMenu()->actions();
    ASSERT_EQ(rows.size(), 5);
    for (size_t i = 0; i < ShelfTabs::allCases.size(); ++i) {
        const ShelfTab tab = ShelfTabs::allCases[i];
        EXPECT_EQ(rows[int(i)], window->commands().adapter().action(LibraryMenuView::commandID(tab)));
        EXPECT_EQ(rows[int(i)]->text().toStdString(), ShelfTabs::title(tab));
        EXPECT_EQ(rows[int(i)]->shortcut(), QKeySequence(QString::fromStdString(ShelfTabs::keyHint(tab))));
    }

    // Every action reachable in the window (menu bar, toolbar, its menus): each shortcut has one holder.
    std::set<QAction*> actions;
    for (QAction* action : window->findChildren<QAction*>()) actions.insert(action);
    for (QWidget* widget : window->findChildren<QWidget*>())
        for (QAction* action : widget->actions()) actions.insert(action);
    std::map<QString, std::set<QAction*>> holders;
    for (QAction* action : actions)
        for (const QKeySequence& keys : action->shortcuts())
            if (!keys.isEmpty()) holders[keys.toString(QKeySequence::PortableText)].insert(action);
    ASSERT_FALSE(holders.empty());
    for (const auto& [keys, held] : holders) EXPECT_EQ(held.size(), 1u) << keys.toStdString();
    EXPECT_EQ(holders.count("Ctrl+Alt+4"), 1u);
}

TEST(LibraryMenu, ARowLeavesOperatorModeAndOpensTheTabInTheShelf) {
    test::FakeAppState model;
    addLibrary(*model);
    model->settings().operatorMode.set(true);
    const auto window = shownWindow(*model);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == window.get(); }));
    auto* library = dynamic_cast<LibraryMenuView*>(window->toolbar()->itemWidget("library"));
    ASSERT_NE(library, nullptr);
    Q_EMIT library->libraryMenu()->aboutToShow();
    library->libraryMenu()->actions()[3]->trigger();
    EXPECT_FALSE(model->settings().operatorMode());
    ASSERT_TRUE(eventually([&] { return window->drawer() && window->drawer()->tab() == ShelfTab::stream; }));
    EXPECT_TRUE(window->inspector()->isVisible());
    EXPECT_EQ(window->drawer()->panes().size(), 1u);
    EXPECT_EQ(window->drawer()->accessibleName(), "Stream inspector");
    // The toolbar dropped the operator-mode button with the mode.
    EXPECT_EQ(window->toolbar()->itemWidget("operatorMode"), nullptr);
}

TEST(InspectorButton, OneClickLeavesOperatorModeAndShowsTheInspectorTheNextHidesIt) {
    test::FakeAppState model;
    model->settings().operatorMode.set(true);
    const auto window = shownWindow(*model);
    auto* button = dynamic_cast<QToolButton*>(window->toolbar()->itemWidget("inspector"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Operator mode is on. Click to exit it and show the inspector (Ctrl+Shift+O).");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(model->settings().operatorMode());
    ASSERT_TRUE(eventually([&] { return window->inspector()->isVisible(); }));
    EXPECT_EQ(button->accessibleName(), "Hide Inspector");
    EXPECT_EQ(button->toolTip(), "Hide Inspector (Ctrl+Alt+0)");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !window->inspector()->isVisible(); }));
    EXPECT_EQ(button->accessibleName(), "Show Inspector");
}

TEST(OperatorModeButton, AClickTurnsOperatorModeOffAndTheToolbarDropsIt) {
    test::FakeAppState model;
    model->settings().operatorMode.set(true);
    const auto window = shownWindow(*model);
    auto* button = dynamic_cast<OperatorModeButtonView*>(window->toolbar()->itemWidget("operatorMode"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Operator Mode");
    EXPECT_EQ(button->toolTip(), "Operator mode is on. Click to exit (Ctrl+Shift+O).");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(model->settings().operatorMode());
    EXPECT_EQ(window->toolbar()->itemWidget("operatorMode"), nullptr);
    // It only ever turns the mode off.
    OperatorModeButtonView hidden(model->settings(), false);
    EXPECT_TRUE(hidden.isHidden());
}

TEST(ShelfInWindow, TheDrawerIsBuiltWhenTheInspectorFirstShowsAndOpenInWindowOpensTheTab) {
    test::FakeAppState model;
    std::vector<std::string> opened;
    const auto window = shownWindow(*model, &opened);
    EXPECT_EQ(window->drawer(), nullptr);
    window->shellActions().openTab(ShelfTab::media);
    ASSERT_TRUE(eventually([&] { return window->drawer() != nullptr; }));
    ShelfDrawer* drawer = window->drawer();
    EXPECT_EQ(drawer->panes().size(), 1u);
    QTest::mouseClick(drawer->tabBar()->button(ShelfTab::recordings), Qt::LeftButton);
    EXPECT_EQ(window->root().drawerTab(), ShelfTab::recordings);
    EXPECT_EQ(drawer->tab(), ShelfTab::recordings);
    QTest::mouseClick(drawer->tabBar()->openInWindowButton(), Qt::LeftButton);
    EXPECT_EQ(opened.back(), "recordings");
    EXPECT_EQ(window->drawer(), drawer);
}

}  // namespace
}  // namespace velmorant
