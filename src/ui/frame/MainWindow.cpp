#include "ui/frame/MainWindow.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/WindowRegistry.h"
#include "settings/AppSettings.h"
#include "ui/deck/DeckSurface.h"
#include "ui/frame/MainToolbar.h"
#include "ui/frame/MainWindowConfirmations.h"
#include "ui/frame/SheetPresenter.h"
#include "ui/frame/WindowSheets.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/PopupAppearance.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/WheelGuard.h"
#include "ui/menus/AppCommands.h"
#include "ui/menus/MenuBarAdapter.h"
#include "ui/shelf/ShelfDrawer.h"

namespace velmorant {

namespace {

QPointer<MainWindow>& lastActive() {
    static QPointer<MainWindow> window;
    return window;
}

constexpr int inspectorMinimumWidth = 400, inspectorIdealWidth = 440, inspectorMaximumWidth = 900;

}  // namespace

MainWindow::MainWindow(AppState& state, Options options, QWidget* parent) : QMainWindow(parent), state_(state) {
    setObjectName("MainWindow");
    // Menus and popovers open with the appearance of the window they open from.
    PopupAppearance::install();
    // Scrolling a pane past a menu or slider never changes it.
    WheelGuard::install();
    RootView::Environment environment;
    // The toolbar's settings button opens the settings window the same way.
    const auto openWindow = options.openWindow;
    // The menu bar's window commands reach the same windows.
    const auto dismissWindow = options.dismissWindow;
    const auto isKeyHelpOpen = options.isKeyHelpOpen;
    openWindow_ = options.openWindow;
    makePane_ = std::move(options.makePane);
    environment.openWindow = std::move(options.openWindow);
    environment.dismissWindow = std::move(options.dismissWindow);
    environment.isKeyHelpOpen = std::move(options.isKeyHelpOpen);
    environment.skipStartupTask = options.skipStartupTask;
    environment.startWithInspectorClosed = options.startWithInspectorClosed;
    // Scheduled work belongs to the window: a timer with the window as context dies with it.
    environment.schedule = [this](int milliseconds, std::function<void()> action) {
        QTimer::singleShot(milliseconds, this, std::move(action));
    };
    root_ = std::make_unique<RootView>(state, std::move(environment));
    sheets_ = new SheetPresenter(state_, *root_, this);
    sheets_->openSettingsWindow = [openWindow] {
        if (openWindow) openWindow(WindowRegistry::settingsID);
    };
    sheets_->screens = options.screens;
    confirmations_ = new MainWindowConfirmations(state_, *root_, this);
    rootChanges_ = root_->connectChange([this] {
        refresh();
        sheets_->evaluate();
        // The inspector item's title follows the drawer.
        if (commands_) commands_->scheduleRebuild();
        if (toolbar_) toolbar_->setShell(root_->shellActions());
    });

    DeckSurface::Options deckOptions;
    deckOptions.onOpenTab = [this](ShelfTab tab) { root_->openTabLeavingOperatorMode(tab); };
    deckOptions.openMixerWindow = [openWindow] {
        if (openWindow) openWindow("audio-mixer");
    };
    deckOptions.closeMixerWindow = [dismissWindow] {
        if (dismissWindow) dismissWindow("audio-mixer");
    };
    deckOptions.openSettingsWindow = [openWindow] {
        if (openWindow) openWindow("settings");
    };
    deck_ = new DeckSurface(state_, std::move(deckOptions));
    setCentralWidget(deck_);
    inspector_ = new QDockWidget("Inspector", this);
    inspector_->setObjectName("Inspector");
    inspector_->setFeatures(QDockWidget::DockWidgetClosable);
    inspector_->setAllowedAreas(Qt::RightDockWidgetArea);
    inspector_->setMinimumWidth(inspectorMinimumWidth);
    inspector_->setMaximumWidth(inspectorMaximumWidth);
    // The shelf itself is built when the inspector first shows, so only the tab shown then has
    // a pane.
    inspector_->setWidget(new QWidget);
    inspector_->installEventFilter(this);
    addDockWidget(Qt::RightDockWidgetArea, inspector_);
    inspector_->hide();

    MainToolbar::Environment toolbarEnvironment;
    toolbarEnvironment.shell = root_->shellActions();
    toolbarEnvironment.openSettings = [openWindow] {
        if (openWindow) openWindow(WindowRegistry::settingsID);
    };
    toolbarEnvironment.commandAction = [this](const std::string& id) -> QAction* {
        return commands_ ? commands_->adapter().action(id) : nullptr;
    };
    toolbarEnvironment.screens = options.screens;
    toolbarEnvironment.openWindow = openWindow;
    toolbarEnvironment.revealProject = std::move(options.revealProject);
    toolbar_ = new MainToolbar(state_, std::move(toolbarEnvironment), this);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    // The menu bar's commands reach this window's actions only while it is the active window.
    AppCommands::Environment commandEnvironment;
    commandEnvironment.commands.shell = [this]() -> std::optional<DeckShellActions> {
        if (QApplication::activeWindow() != window()) return std::nullopt;
        return root_->shellActions();
    };
    commandEnvironment.bindShortcut = [this](QAction* action, const QKeySequence& keys, bool applicationWide) {
        shortcuts_.bind(action, keys, applicationWide);
    };
    commandEnvironment.commands.openWindow = openWindow;
    commandEnvironment.commands.dismissWindow = dismissWindow;
    commandEnvironment.commands.isKeyHelpOpen = isKeyHelpOpen;
    commandEnvironment.commands.openUrl = std::move(options.openUrl);
    commandEnvironment.commands.showMainWindow = std::move(options.showMainWindow);
    commandEnvironment.commands.quit = std::move(options.quit);
    commands_ = new AppCommands(state_, std::move(commandEnvironment), this);
    commands_->install(menuBar());

    appearance_ = state_.settings().appearance.connect([this](const AppearanceMode&) { applyAppearance(); });
    applyAppearance();
    refresh();
}

MainWindow::~MainWindow() {
    // The rules stop before the widgets they would touch go.
    rootChanges_.disconnect();
    // The menus read the rules and the window's shortcuts: they go before either.
    delete commands_;
    // The sheets and questions read the rules: they go first.
    delete confirmations_;
    delete sheets_;
}

MainWindow* MainWindow::frontmost() {
    // The deck window may be the active window itself or its content.
    if (QWidget* active = QApplication::activeWindow()) {
        if (auto* deck = dynamic_cast<MainWindow*>(active)) return deck;
        for (QMainWindow* child : active->findChildren<QMainWindow*>(Qt::FindDirectChildrenOnly))
            if (auto* deck = dynamic_cast<MainWindow*>(child)) return deck;
    }
    // A keys or mixer window in front: the deck window active last.
    return lastActive().data();
}

void MainWindow::refresh() {
    const RootView::ViewState next = root_->viewState();
    if (next == shown_ && applyCount_ > 0) return;
    apply(next);
}

void MainWindow::apply(const RootView::ViewState& next) {
    ++applyCount_;
    applying_ = true;
    if (next.windowTitle != shown_.windowTitle || applyCount_ == 1) {
        // The window may sit inside the registry's top-level window: the title belongs there.
        const QString title = QString::fromStdString(next.windowTitle);
        setWindowTitle(title);
        if (window() != this) window()->setWindowTitle(title);
    }
    if (next.inspectorVisible && !drawer_) {
        ShelfDrawer::Environment environment;
        environment.makePane = makePane_;
        environment.select = [this](ShelfTab tab) { root_->setDrawerTab(tab); };
        environment.openWindow = openWindow_;
        drawer_ = new ShelfDrawer(state_, next.drawerTab, std::move(environment));
        delete inspector_->widget();
        inspector_->setWidget(drawer_);
    }
    if (drawer_ && (next.drawerTab != drawer_->tab())) drawer_->setTab(next.drawerTab);
    if (next.inspectorVisible != inspector_->isVisible() || applyCount_ == 1) {
        inspector_->setVisible(next.inspectorVisible);
        if (next.inspectorVisible) resizeDocks({inspector_}, {inspectorIdealWidth}, Qt::Horizontal);
    }
    if (next.drawerTab != shown_.drawerTab || applyCount_ == 1)
        inspector_->setWindowTitle(QString::fromUtf8(ShelfTabs::title(next.drawerTab).data(),
                                                     qsizetype(ShelfTabs::title(next.drawerTab).size())));
    shown_ = next;
    applying_ = false;
}

void MainWindow::applyAppearance() {
    QWidget* target = window();
    const AppearanceMode mode = state_.settings().appearance();
    const QPalette palette = WindowRegistry::palette(mode).value_or(QPalette());
    // The role colours follow first, so what repaints for the new palette draws them too.
    Theme::setAppearance(colorSchemeOf(palette));
    target->setPalette(palette);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    root_->appear();
    if (!everShown_) {
        everShown_ = true;
        if (window() != this) {
            window()->setWindowTitle(windowTitle());
            // The frame around the window hears its activation.
            window()->installEventFilter(this);
        }
        applyAppearance();
        root_->startupTask();
    }
    refresh();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) lastActive() = this;
    QMainWindow::changeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the inspector when it is shown; otherwise the key goes on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && root_->closeDrawer()) return;
    QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The operator closed the inspector column: that is a write of its binding.
    if (watched == inspector_ && event->type() == QEvent::Close && !applying_) root_->setInspectorBinding(false);
    if (watched == window() && event->type() == QEvent::WindowActivate) lastActive() = this;
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace velmorant
