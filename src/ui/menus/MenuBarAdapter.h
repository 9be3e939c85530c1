#pragma once
// Puts MenuSpecs on a menu bar. Every item with an id keeps one QAction for the life of the
// adapter, so its shortcut is bound once and works while the menus are closed; applying a spec
// changes only the properties that differ, and rebuilds a menu's list only when its items (ids,
// dividers, headers) changed. Choosing an item runs the trigger of the latest spec.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include "base/Connection.h"
#include "ui/menus/model/MenuSpec.h"

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace velmorant {

class MenuBarAdapter : public QObject {
public:
    /// Binds one shortcut to one action (the window's own binding, which refuses a second holder);
    /// the flag is the item's `applicationWide`.
    using ShortcutBinder = std::function<void(QAction*, const QKeySequence&, bool applicationWide)>;

    explicit MenuBarAdapter(ShortcutBinder bind, QObject* parent = nullptr);
    ~MenuBarAdapter() override;

    /// The menus go on `bar`, each before `before` (none: at the end), in the order of the specs.
    void setMenuBar(QMenuBar* bar, QAction* before = nullptr);
    void apply(const std::vector<MenuSpec>& menus);

    /// Told after an item's trigger ran (the model it acted on may have changed).
    [[nodiscard]] Connection connectTriggered(std::function<void()> listener) {
        return triggered_.connect(std::move(listener));
    }
    /// Told when a menu is about to show.
    [[nodiscard]] Connection connectAboutToShow(std::function<void()> listener) {
        return aboutToShow_.connect(std::move(listener));
    }

    QAction* action(const std::string& id) const;
    QMenu* menu(const std::string& title) const;
    /// Every action the adapter keeps, for tests.
    std::vector<QAction*> actions() const;

private:
    struct Node;
    void fill(QMenu* menu, const std::vector<MenuItem>& items);
    void update(const std::vector<MenuItem>& items);
    QAction* actionFor(const MenuItem& item);
    QMenu* submenuFor(const MenuItem& item);
    QMenu* topMenu(const std::string& title);

    ShortcutBinder bind_;
    Signal<> triggered_;
    Signal<> aboutToShow_;
    QPointer<QMenuBar> bar_;
    QPointer<QAction> before_;
    std::vector<std::pair<std::string, QMenu*>> menus_;
    std::map<std::string, std::string> layouts_;
    std::map<std::string, QAction*> actions_;
    std::map<std::string, QMenu*> submenus_;
    std::map<std::string, QActionGroup*> groups_;
    struct Trigger {
        std::function<void()> run;
        std::function<void(bool)> toggle;
    };
    std::map<std::string, Trigger> triggers_;
    struct Shown {
        bool applied = false;
        std::string title, help;
        bool checkable = false;
    };
    std::map<std::string, Shown> shown_;
};

}  // namespace velmorant
