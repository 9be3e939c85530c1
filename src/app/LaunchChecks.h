#pragma once
// Two checks that run once when launching has finished: whether the application runs from a
// place it cannot update itself from (a read-only mount, such as a disk image or an AppImage,
// or a set-aside download), and whether a deck window really is on screen a few seconds later
// (the desktop's session restore can bring the application back without it, or hidden).
// Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenuBar;
class QWidget;

namespace velmorant {

class MainScheduler;
class ScheduledWork;

namespace InstallLocation {

/// The advice alert's texts and buttons, "Quit" first.
struct Advice {
    std::string message;
    std::string informative;
    std::string quitTitle;
    std::string continueTitle;
};
const Advice& advice();

/// Under a "/AppTranslocation/" folder, or on a volume mounted read-only. A volume whose flags
/// cannot be read counts as not temporary.
bool isTemporary(const std::filesystem::path& path);

/// The folder of the running executable.
std::filesystem::path applicationFolder();

/// What `adviseIfTemporary` did.
enum class Outcome { notTemporary, loggedOnly, continued, quit };

/// When `bundle` is temporary: logs a warning, and when `ask` is true asks the operator with
/// `chooseQuit` (true: "Quit"; unset: continue). On "Quit", `quitBeforeStarting` runs: it marks
/// the quit as one before starting and asks to quit through the normal path.
Outcome adviseIfTemporary(const std::filesystem::path& bundle, bool ask,
                          const std::function<bool(const Advice&)>& chooseQuit,
                          const std::function<void()>& quitBeforeStarting);

}  // namespace InstallLocation

class MainWindowGuard {
public:
    enum class Finding { onScreen, broughtForward, missing };
    /// A deck window as a check sees it.
    struct DeckWindow {
        bool visible = false;
        bool minimised = false;
    };
    /// What a check does, decided from the deck windows alone.
    struct Decision {
        Finding finding = Finding::onScreen;
        /// Log the missing window and perform the "Show Main Window" command.
        bool openThroughMenu = false;
        /// Log and bring the first deck window forward.
        bool bringFirstForward = false;
        /// A deck window is visible: the guard is done for good.
        bool markSeen = false;
        bool operator==(const Decision&) const = default;
    };
    static Decision decide(const std::vector<DeckWindow>& windows, bool seenOnScreen, bool openIfMissing);

    static constexpr const char* showMainWindowTitle = "Show Main Window";
    static constexpr const char* missingMessage =
        "No deck window after launch (the desktop restored the app without one); opening it";
    static constexpr const char* hiddenMessage =
        "The deck window was not on screen after launch (the desktop restored the app without it); showing it";

    struct Environment {
        /// The application's windows, in order; each window's identifier is its scene's.
        std::function<std::vector<QWidget*>()> windows;
        /// The identifier of a window; empty when it has none.
        std::function<std::string(const QWidget*)> identifier;
        /// The menu bar whose "Show Main Window" item opens a deck window.
        std::function<QMenuBar*()> menuBar;
        MainScheduler* scheduler = nullptr;
    };
    explicit MainWindowGuard(Environment environment);
    ~MainWindowGuard();

    /// Schedules a check without opening at 1.5 s and one that opens at 5.0 s.
    void watchLaunch();
    /// One check.
    Finding ensure(bool openIfMissing);
    bool seenOnScreen() const { return seenOnScreen_; }

    /// The windows whose identifier begins with "main", in their given order.
    static std::vector<QWidget*> deckWindows(const std::vector<QWidget*>& windows,
                                             const std::function<std::string(const QWidget*)>& identifier);

private:
    Environment environment_;
    bool seenOnScreen_ = false;
    std::vector<std::unique_ptr<ScheduledWork>> checks_;
};

}  // namespace velmorant
