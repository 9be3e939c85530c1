#pragma once
// The content of one menu as a plain value: titles, shortcuts, enabling, check marks, help texts
// and what each item does. Menus are derived from model values into this record, which tests
// read directly; the adapter (MenuBarAdapter) puts it on persistent QActions.
#include <functional>
#include <string>
#include <vector>

namespace velmorant {

struct MenuItem {
    enum class Kind { action, separator, header, submenu };
    Kind kind = Kind::action;
    /// Stable across rebuilds: the adapter keeps one QAction per id, and with it the shortcut.
    std::string id;
    std::string title;
    /// Portable key text ("Ctrl+Shift+R"); empty: none.
    std::string shortcut;
    /// The shortcut works while any window of the application is active, not only the window
    /// whose menu bar holds the item.
    bool applicationWide = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    /// Checkable items sharing a group name are exclusive choices.
    std::string group;
    /// Shown as the tooltip.
    std::string help;
    std::function<void()> trigger;
    /// A checkable item bound to a value: called with the new check state instead of `trigger`.
    std::function<void(bool)> toggle;
    std::vector<MenuItem> children;

    /// Runs the item as choosing it would: `toggle` with the inverted check state, else `trigger`.
    void choose() const {
        if (toggle) toggle(!checked);
        else if (trigger) trigger();
    }

    /// A plain item.
    static MenuItem action(std::string id, std::string title, std::string shortcut, std::string help,
                           std::function<void()> trigger, bool enabled = true) {
        MenuItem item;
        item.id = std::move(id);
        item.title = std::move(title);
        item.shortcut = std::move(shortcut);
        item.help = std::move(help);
        item.trigger = std::move(trigger);
        item.enabled = enabled;
        return item;
    }
    static MenuItem separator() {
        MenuItem item;
        item.kind = Kind::separator;
        return item;
    }
    static MenuItem header(std::string title) {
        MenuItem item;
        item.kind = Kind::header;
        item.title = std::move(title);
        return item;
    }
    static MenuItem submenu(std::string id, std::string title, std::vector<MenuItem> children) {
        MenuItem item;
        item.kind = Kind::submenu;
        item.id = std::move(id);
        item.title = std::move(title);
        item.children = std::move(children);
        return item;
    }
};

struct MenuSpec {
    std::string title;
    std::vector<MenuItem> items;
};

/// The item with `id`, searched through submenus; null when there is none.
const MenuItem* findItem(const std::vector<MenuItem>& items, const std::string& id);
inline const MenuItem* findItem(const MenuSpec& menu, const std::string& id) { return findItem(menu.items, id); }
/// The item would not outlive a temporary menu.
const MenuItem* findItem(MenuSpec&& menu, const std::string& id) = delete;

}  // namespace velmorant
