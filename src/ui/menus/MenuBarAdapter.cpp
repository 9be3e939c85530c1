/*
 * Turns lists of menu items into Qt menus that stay in place from one spec to the next. apply()
 * finds or makes the menu for a title, lets update() put titles, checks, enabled states and
 * triggers on the kept actions, and calls fill() when the layout string differs from the stored
 * one. Actions, submenus, triggers and last shown values are looked up by item id, so two items
 * with the same id share one action. A chosen action finds its trigger by id, runs it and then
 * emits triggered_.
 */
#include "ui/menus/MenuBarAdapter.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace velmorant {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

/// The kinds and ids of a list and its submenus: a menu is refilled only when this changes.
void appendLayout(std::string& out, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        switch (item.kind) {
            // An action "a", a separator and a submenu "s" holding "b" give "|a|-|>s(|b)". A
            // header adds its title because it has no action that update() could rename.
            case MenuItem::Kind::separator: out += "|-"; break;
            case MenuItem::Kind::header: out += "|#" + item.title; break;
            case MenuItem::Kind::action: out += "|" + item.id; break;
            case MenuItem::Kind::submenu:
                out += "|>" + item.id + "(";
                appendLayout(out, item.children);
                out += ")";
                break;
        }
    }
}

}  // namespace

MenuBarAdapter::MenuBarAdapter(ShortcutBinder bind, QObject* parent) : QObject(parent), bind_(std::move(bind)) {}

MenuBarAdapter::~MenuBarAdapter() {
    // The menus are made without a parent and neither a bar nor an outer menu owns them, so they
    // are deleted here. Actions and groups are children of the adapter and go with it.
    for (auto& [title, menu] : menus_) delete menu;
    for (auto& [id, menu] : submenus_) delete menu;
}

// Call this before the first apply(): topMenu() inserts a menu at the moment it creates it and
// does not come back to it.
void MenuBarAdapter::setMenuBar(QMenuBar* bar, QAction* before) {
    bar_ = bar;
    before_ = before;
}

QMenu* MenuBarAdapter::topMenu(const std::string& title) {
    for (auto& [name, menu] : menus_)
        if (name == title) return menu;
    auto* menu = new QMenu(text(title));
    menu->setToolTipsVisible(true);
    // Connected for top-level menus; opening a submenu emits nothing of its own.
    connect(menu, &QMenu::aboutToShow, this, [this] { aboutToShow_.emit(); });
    // Inserting before the same action each time keeps creation order: the second menu lands
    // between the first and `before_`.
    if (bar_) bar_->insertMenu(before_, menu);
    menus_.emplace_back(title, menu);
    return menu;
}

// The shortcut is read when an id first appears; a later spec with another shortcut for that id
// does not rebind it.
QAction* MenuBarAdapter::actionFor(const MenuItem& item) {
    if (const auto found = actions_.find(item.id); found != actions_.end()) return found->second;
    auto* action = new QAction(text(item.title), this);
    const std::string id = item.id;
    connect(action, &QAction::triggered, this, [this, id](bool checked) {
        // The item of the latest spec: a copy, since it may lead to a new spec being applied.
        const auto found = triggers_.find(id);
        if (found == triggers_.end()) return;
        const Trigger trigger = found->second;
        // A toggle wins over a plain run and gets the state Qt has already switched to. Qt's
        // triggered signal does not come from setChecked(), so update() runs no command.
        if (trigger.toggle) trigger.toggle(checked);
        else if (trigger.run) trigger.run();
        triggered_.emit();
    });
    if (!item.shortcut.empty()) {
        const QKeySequence keys(text(item.shortcut), QKeySequence::PortableText);
        // The binder carries application-wide keys to the other windows itself; an action of its
        // own takes them from any window through Qt.
        if (bind_) {
            bind_(action, keys, item.applicationWide);
        } else {
            action->setShortcut(keys);
            if (item.applicationWide) action->setShortcutContext(Qt::ApplicationShortcut);
        }
    }
    actions_.emplace(id, action);
    return action;
}

QMenu* MenuBarAdapter::submenuFor(const MenuItem& item) {
    if (const auto found = submenus_.find(item.id); found != submenus_.end()) return found->second;
    auto* menu = new QMenu(text(item.title));
    menu->setToolTipsVisible(true);
    submenus_.emplace(item.id, menu);
    return menu;
}

void MenuBarAdapter::fill(QMenu* menu, const std::vector<MenuItem>& items) {
    // Clearing deletes the separators and sections the menu owns; the kept actions and submenus
    // have other owners and can be added again.
    menu->clear();
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::separator: menu->addSeparator(); break;
            case MenuItem::Kind::header: menu->addSection(text(item.title)); break;
            case MenuItem::Kind::action: menu->addAction(actionFor(item)); break;
            case MenuItem::Kind::submenu: {
                QMenu* inner = submenuFor(item);
                fill(inner, item.children);
                menu->addMenu(inner);
                break;
            }
        }
    }
}

void MenuBarAdapter::update(const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::submenu) {
            QAction* shown = submenuFor(item)->menuAction();
            if (shown->text() != text(item.title)) shown->setText(text(item.title));
            if (shown->isEnabled() != item.enabled) shown->setEnabled(item.enabled);
            update(item.children);
            continue;
        }
        if (item.kind != MenuItem::Kind::action) continue;
        QAction* action = actionFor(item);
        // Compared with what this adapter last put on the action: no Qt strings are made for
        // properties that did not change.
        Shown& shown = shown_[item.id];
        if (!shown.applied || shown.title != item.title || shown.help != item.help) {
            const QString title = text(item.title);
            if (action->text() != title) action->setText(title);
            const QString help = item.help.empty() ? title : text(item.help);
            if (action->toolTip() != help) action->setToolTip(help);
            shown.title = item.title;
            shown.help = item.help;
        }
        if (!shown.applied || shown.checkable != item.checkable) action->setCheckable(item.checkable);
        // Compared with the action itself, not with `shown`, because a click flips the check
        // before the command runs. If the model stays unchecked, the next apply() puts the check
        // back.
        if (item.checkable && action->isChecked() != item.checked) action->setChecked(item.checked);
        // An action joins its group once. A QActionGroup is exclusive by default, so checking one
        // member unchecks the others.
        if (!item.group.empty() && !action->actionGroup()) {
            QActionGroup*& group = groups_[item.group];
            if (!group) group = new QActionGroup(this);
            group->addAction(action);
        }
        if (action->isEnabled() != item.enabled) action->setEnabled(item.enabled);
        shown.checkable = item.checkable;
        shown.applied = true;
        // Replaced even when nothing visible changed, since the closures may carry values copied
        // when the spec was built.
        triggers_[item.id] = Trigger{item.trigger, item.toggle};
    }
}

// A menu whose title is not in `menus` keeps its last contents.
void MenuBarAdapter::apply(const std::vector<MenuSpec>& menus) {
    for (const MenuSpec& spec : menus) {
        QMenu* menu = topMenu(spec.title);
        std::string layout;
        appendLayout(layout, spec.items);
        std::string& shown = layouts_[spec.title];
        update(spec.items);
        if (layout != shown) {
            fill(menu, spec.items);
            shown = std::move(layout);
        }
    }
}

QAction* MenuBarAdapter::action(const std::string& id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

// Top-level menus are found by title, submenus by id: "deck.speed" finds the Speed submenu.
QMenu* MenuBarAdapter::menu(const std::string& title) const {
    for (const auto& [name, menu] : menus_)
        if (name == title) return menu;
    if (const auto found = submenus_.find(title); found != submenus_.end()) return found->second;
    return nullptr;
}

std::vector<QAction*> MenuBarAdapter::actions() const {
    std::vector<QAction*> all;
    for (const auto& [id, action] : actions_) all.push_back(action);
    return all;
}

}  // namespace velmorant
