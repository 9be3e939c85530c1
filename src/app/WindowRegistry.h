#pragma once
// The application's windows, opened by identifier: any number of deck windows ("main"), seven
// single windows ("keys", the five shelf-tab windows "clips", "media", "recordings", "stream",
// "diagnostics", and "audio-mixer") and the settings window. A single window that is open is
// brought forward instead of opened twice. The keyboard shortcuts window, the tab windows and
// the settings window follow the appearance setting as it changes. The windows open at quit are
// stored (their geometry with them) and opened again at the next launch, except the keyboard
// shortcuts and audio mixer windows. Main thread only.
//
// Each window's content comes from a factory registered under its identifier; until a view
// registers its own, a placeholder named after the view stands in.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "base/Connection.h"
#include "settings/SettingsEnums.h"

namespace velmorant {

class AppState;

class WindowRegistry : public QObject {
public:
    struct Scene {
        std::string id;
        std::string title;
        QSize defaultSize;
        /// The smallest the window may become; an empty dimension has no limit.
        QSize minimumSize;
        bool multiInstance = false;
        /// Opened again at the next launch when open at quit.
        bool restored = true;
        bool followsAppearance = false;
        /// The window may shrink only as far as its content allows, and never below
        /// `minimumSize`'s width; the content's own minimum is followed as it changes.
        bool minimumFollowsContent = false;
    };
    using ContentFactory = std::function<QWidget*(AppState& state)>;

    static constexpr std::string_view mainID = "main";
    static constexpr std::string_view settingsID = "settings";
    /// The stored list of windows open at quit, with their geometry.
    static constexpr std::string_view restorationKey = "windowRestoration";

    /// Every scene, in order; the settings window last.
    static const std::vector<Scene>& scenes();
    static const Scene* scene(std::string_view id);

    explicit WindowRegistry(AppState& state);
    ~WindowRegistry() override;

    /// The content of the windows of `id` from now on (windows already open keep theirs).
    void setContent(std::string_view id, ContentFactory factory);

    /// Opens the window of `id`, or brings an open single window forward. "main" opens a new
    /// deck window each time. Null for an unknown identifier.
    QWidget* open(std::string_view id);
    /// Brings the frontmost deck window forward, restored when it was minimised; opens one only
    /// when none is open.
    QWidget* showMainWindow();
    void openSettings() { open(settingsID); }

    /// The open single window of `id`, or null.
    QWidget* window(std::string_view id) const;
    /// The scene identifier of a window this registry made; empty for any other.
    static std::string identifier(const QWidget* window);
    /// The open deck windows, oldest first.
    std::vector<QWidget*> mainWindows() const;

    /// Closing the last deck window calls `quit` instead (after the close event has been
    /// handled), and the window stays open whatever the quit decides: stored for the next
    /// launch when it goes ahead, still there when it is cancelled. None: the window closes.
    void setQuitOnLastDeckWindowClose(std::function<void()> quit) { quitOnLastDeckClose_ = std::move(quit); }

    /// Stores the open windows (restored scenes only) with their geometry.
    void saveOpenWindows();
    /// Opens the windows stored at the last quit; false when none was stored.
    bool restoreWindows();

    /// A view still to come: its name, shown in the middle, and as its object name.
    static QWidget* placeholder(const QString& viewName);
    /// The palette of `mode` for a window that follows the appearance; none for `system`.
    static std::optional<QPalette> palette(AppearanceMode mode);
    /// The appearance a window was last given ("system" for one that never was).
    static AppearanceMode appliedAppearance(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* create(const Scene& scene);
    void applyAppearance(QWidget* window) const;
    void forget(QWidget* window);

    AppState& state_;
    std::map<std::string, ContentFactory, std::less<>> factories_;
    std::map<std::string, QPointer<QWidget>, std::less<>> singles_;
    std::vector<QPointer<QWidget>> mainWindows_;
    int nextMainNumber_ = 1;
    std::function<void()> quitOnLastDeckClose_;
    Connection appearanceConnection_;
};

}  // namespace velmorant
