#pragma once
// The main deck window: the deck in the middle, the inspector shelf as a dock on the right
// (400 to 900 px wide, 440 at first), the title bar's text, the palette of the appearance
// setting, and the window actions that the menu commands reach through `frontmost()`. All its
// rules live in `RootView`; the window applies what `RootView::derive` gives, and only what
// changed.
#include <filesystem>
#include <functional>
#include <memory>

#include <QMainWindow>
#include <QPointer>

#include "base/Connection.h"
#include "ui/frame/model/RootView.h"
#include "ui/kit/WindowShortcuts.h"
#include "ui/shelf/ShelfPanes.h"

class QDockWidget;
class QToolBar;

namespace velmorant {
class AppCommands;
class DeckSurface;
class MainToolbar;
class MainWindowConfirmations;
class ScreenDirectory;
class SheetPresenter;
class ShelfDrawer;
}

namespace velmorant {

class MainWindow : public QMainWindow {
public:
    struct Options {
        /// Test and snapshot runs: the start-up task does nothing.
        bool skipStartupTask = false;
        /// The inspector starts closed whatever was stored.
        bool startWithInspectorClosed = false;
        std::function<void(std::string_view id)> openWindow;
        std::function<void(std::string_view id)> dismissWindow;
        std::function<bool()> isKeyHelpOpen;
        /// Shows a web address; none: the desktop's browser.
        std::function<void(const std::string& url)> openUrl;
        /// The menu bar's Show Main Window and Quit: the application's own paths.
        std::function<void()> showMainWindow;
        std::function<void()> quit;
        /// The displays the output toggle names; none: this computer's.
        ScreenDirectory* screens = nullptr;
        /// Shows the project file in the file manager; none: the desktop's.
        std::function<void(const std::filesystem::path&)> revealProject;
        /// Builds the shelf's panes; none: the standard ones.
        ShelfPaneFactory makePane;
    };

    MainWindow(AppState& state, Options options, QWidget* parent = nullptr);
    ~MainWindow() override;

    RootView& root() { return *root_; }
    DeckShellActions shellActions() { return root_->shellActions(); }
    QDockWidget* inspector() const { return inspector_; }
    /// The inspector's shelf; null until the inspector first shows.
    ShelfDrawer* drawer() const { return drawer_; }
    DeckSurface* deck() const { return deck_; }
    MainToolbar* toolbar() const { return toolbar_; }
    /// The window's sheets and its questions.
    SheetPresenter& sheets() const { return *sheets_; }
    MainWindowConfirmations& confirmations() const { return *confirmations_; }
    WindowShortcuts& shortcuts() { return shortcuts_; }
    /// The menus of the menu bar, with their shortcuts bound in this window.
    AppCommands& commands() const { return *commands_; }
    /// How often the window applied a new state (for the benchmark and tests: nothing is redone
    /// when nothing changed).
    int applyCount() const { return applyCount_; }

    /// The deck window that menu commands act on: the active window when it is a deck window,
    /// else the deck window that was active last, else none.
    static MainWindow* frontmost();

    /// Recomputes the view state and applies what differs.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const RootView::ViewState& state);
    void applyAppearance();

    AppState& state_;
    std::unique_ptr<RootView> root_;
    QDockWidget* inspector_ = nullptr;
    ShelfDrawer* drawer_ = nullptr;
    ShelfPaneFactory makePane_;
    std::function<void(std::string_view id)> openWindow_;
    DeckSurface* deck_ = nullptr;
    MainToolbar* toolbar_ = nullptr;
    SheetPresenter* sheets_ = nullptr;
    MainWindowConfirmations* confirmations_ = nullptr;
    AppCommands* commands_ = nullptr;
    RootView::ViewState shown_;
    bool everShown_ = false;
    bool applying_ = false;
    int applyCount_ = 0;
    WindowShortcuts shortcuts_{this};
    Connection appearance_;
    // The rules' changes, which refresh the window and reach its menus, toolbar and sheets.
    Connection rootChanges_;
};

}  // namespace velmorant
