#include "app/LaunchChecks.h"

#include <sys/statvfs.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/MainScheduler.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace InstallLocation {

const Advice& advice() {
    static const Advice texts{
        "Move Velmorant Vazaro to an installed location first",
        "It is running from a read-only place, such as its disk image or straight from the download. From here it "
        "can't update itself, and from a disk image it goes away when the image is ejected.\n\nQuit, move Velmorant "
        "Vazaro to an installed location, then open it from there.",
        "Quit", "Continue Anyway"};
    return texts;
}

bool isTemporary(const std::filesystem::path& path) {
    if (path.string().find("/AppTranslocation/") != std::string::npos) return true;
    struct statvfs volume {};
    if (::statvfs(path.c_str(), &volume) != 0) return false;
    return (volume.f_flag & ST_RDONLY) != 0;
}

std::filesystem::path applicationFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

Outcome adviseIfTemporary(const std::filesystem::path& bundle, bool ask,
                          const std::function<bool(const Advice&)>& chooseQuit,
                          const std::function<void()>& quitBeforeStarting) {
    if (!isTemporary(bundle)) return Outcome::notTemporary;
    AppLog::shared().warning(LogCategory::app, [] {
        return "Running from a read-only place (the disk image or a set-aside download): updates can't install "
               "from here";
    });
    if (!ask) return Outcome::loggedOnly;
    if (!chooseQuit || !chooseQuit(advice())) return Outcome::continued;
    if (quitBeforeStarting) quitBeforeStarting();
    return Outcome::quit;
}

}  // namespace InstallLocation

MainWindowGuard::Decision MainWindowGuard::decide(const std::vector<DeckWindow>& windows, bool seenOnScreen,
                                                  bool openIfMissing) {
    if (seenOnScreen) return {Finding::onScreen};
    if (windows.empty()) return {Finding::missing, openIfMissing};
    const bool anyVisible = std::any_of(windows.begin(), windows.end(), [](const DeckWindow& w) { return w.visible; });
    const bool anyMinimised =
        std::any_of(windows.begin(), windows.end(), [](const DeckWindow& w) { return w.minimised; });
    if (!anyVisible && !anyMinimised) return {Finding::broughtForward, false, true};
    return {Finding::onScreen, false, false, anyVisible};
}

MainWindowGuard::MainWindowGuard(Environment environment) : environment_(std::move(environment)) {}
MainWindowGuard::~MainWindowGuard() = default;

std::vector<QWidget*> MainWindowGuard::deckWindows(const std::vector<QWidget*>& windows,
                                                   const std::function<std::string(const QWidget*)>& identifier) {
    std::vector<QWidget*> out;
    for (QWidget* window : windows)
        if (window && identifier(window).starts_with("main")) out.push_back(window);
    return out;
}

void MainWindowGuard::watchLaunch() {
    if (!environment_.scheduler) return;
    checks_.push_back(environment_.scheduler->after(1.5, [this] { ensure(false); }));
    checks_.push_back(environment_.scheduler->after(5.0, [this] { ensure(true); }));
}

MainWindowGuard::Finding MainWindowGuard::ensure(bool openIfMissing) {
    std::vector<QWidget*> decks;
    if (!seenOnScreen_ && environment_.windows && environment_.identifier)
        decks = deckWindows(environment_.windows(), environment_.identifier);
    std::vector<DeckWindow> seen;
    // Qt counts a minimised window as visible; on screen means visible and not minimised.
    for (QWidget* window : decks)
        seen.push_back({window->isVisible() && !window->isMinimized(), window->isMinimized()});
    const Decision decision = decide(seen, seenOnScreen_, openIfMissing);
    if (decision.openThroughMenu) {
        AppLog::shared().warning(LogCategory::app, [] { return std::string(missingMessage); });
        if (QMenuBar* bar = environment_.menuBar ? environment_.menuBar() : nullptr) {
            for (QAction* menuAction : bar->actions()) {
                QMenu* menu = menuAction->menu();
                if (!menu) continue;
                const auto items = menu->actions();
                auto item = std::find_if(items.begin(), items.end(),
                                         [](QAction* a) { return a->text() == showMainWindowTitle; });
                if (item == items.end()) continue;
                (*item)->trigger();
                break;
            }
        }
    }
    if (decision.bringFirstForward) {
        AppLog::shared().warning(LogCategory::app, [] { return std::string(hiddenMessage); });
        QWidget* first = decks.front();
        first->show();
        first->raise();
        if (QApplication::applicationState() == Qt::ApplicationActive) first->activateWindow();
    }
    if (decision.markSeen) seenOnScreen_ = true;
    return decision.finding;
}

}  // namespace velmorant
