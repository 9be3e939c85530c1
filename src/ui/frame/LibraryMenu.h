#pragma once
// The toolbar's inspector items: the library menu (the five tabs, as the View menu's own tab
// actions, so each shortcut stays bound once), the inspector button and, while operator mode is
// on, the button that leaves it.
#include <functional>
#include <string>

#include <QToolButton>

#include "base/Connection.h"
#include "ui/frame/model/DeckShellActions.h"
#include "ui/frame/model/InspectorButton.h"
#include "ui/kit/CapsuleButton.h"

class QAction;
class QMenu;

namespace velmorant {

class AppSettings;

class LibraryMenuView : public QToolButton {
public:
    /// The menu bar's action of a command id (null when there is none).
    using CommandAction = std::function<QAction*(const std::string& id)>;

    static std::string help();
    /// The menu bar's command id of a tab's item.
    static std::string commandID(ShelfTab tab);

    explicit LibraryMenuView(CommandAction commandAction, QWidget* parent = nullptr);
    QMenu* libraryMenu() const { return menu_; }

private:
    void fill();
    CommandAction commandAction_;
    QMenu* menu_ = nullptr;
};

class InspectorButtonView : public QToolButton {
public:
    InspectorButtonView(AppSettings& settings, DeckShellActions shell, QWidget* parent = nullptr);
    ~InspectorButtonView() override;
    /// The window's actions as they are now (the drawer's state comes with them).
    void setShell(DeckShellActions shell);

private:
    void refresh();
    AppSettings& settings_;
    DeckShellActions shell_;
    Connection operatorMode_;
};

class OperatorModeButtonView : public CapsuleButton {
public:
    /// Shown only while `isOn`; a click turns operator mode off, never on.
    OperatorModeButtonView(AppSettings& settings, bool isOn, QWidget* parent = nullptr);
    static std::string help();

private:
    AppSettings& settings_;
};

}  // namespace velmorant
