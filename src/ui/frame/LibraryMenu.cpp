/*
 * Builds three toolbar buttons: a menu of the inspector's tabs, a button that toggles the
 * inspector, and one that leaves operator mode. The menu borrows its actions by command id through
 * a callback and retries on opening until it has them all. The inspector button combines the
 * window's current actions with the operator-mode setting, while the last button only writes that
 * setting.
 */
#include "ui/frame/LibraryMenu.h"

#include <QMenu>

#include "settings/AppSettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {
constexpr int iconPixels = 32;
}  // namespace

// ---- The library menu.

std::string LibraryMenuView::help() {
    return "Library (" + shortcutText("Ctrl+Alt+1") +
           "\u20135). Opens Clips, Media, Recordings, Stream or Diagnostics in the inspector.";
}

// The id is made from the tab's title, so a changed title also changes the id that the menu bar
// must answer to.
std::string LibraryMenuView::commandID(ShelfTab tab) { return "view.tab." + std::string(ShelfTabs::title(tab)); }

LibraryMenuView::LibraryMenuView(CommandAction commandAction, QWidget* parent)
    : QToolButton(parent), commandAction_(std::move(commandAction)) {
    setObjectName("library");
    setText("Library");
    followAppearance(this, [this] {
        setIcon(QIcon(SymbolIcon::pixmap("books.vertical", iconPixels, palette().color(QPalette::ButtonText))));
    });
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(q(help()));
    setAccessibleName("Library");
    menu_ = new QMenu(this);
    // The menu bar may come after the toolbar: the rows are looked up when the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, [this] { fill(); });
    setMenu(menu_);
    // Fills the menu at once if the actions already exist; if not, it stays empty and aboutToShow
    // tries again.
    fill();
}

// All rows or none. If the third tab has no action yet, the two rows already added are cleared,
// because a partly filled menu would not be empty and the next opening would skip the lookup. Once
// filled, the menu is not built again.
void LibraryMenuView::fill() {
    if (!menu_->isEmpty() || !commandAction_) return;
    for (ShelfTab tab : ShelfTabs::allCases) {
        QAction* action = commandAction_(commandID(tab));
        if (!action) {
            menu_->clear();
            return;
        }
        // The menu bar's own action, shortcut and all: adding it here binds nothing new.
        if (action->icon().isNull())
            action->setIcon(QIcon(SymbolIcon::pixmap(ShelfTabs::symbol(tab), iconPixels,
                                                     palette().color(QPalette::ButtonText))));
        menu_->addAction(action);
    }
}

// ---- The inspector button.

InspectorButtonView::InspectorButtonView(AppSettings& settings, DeckShellActions shell, QWidget* parent)
    : QToolButton(parent), settings_(settings), shell_(std::move(shell)) {
    setObjectName("inspector");
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    followAppearance(this, [this] {
        setIcon(QIcon(SymbolIcon::pixmap("sidebar.trailing", iconPixels, palette().color(QPalette::ButtonText))));
    });
    connect(this, &QToolButton::clicked, this, [this] {
        // Reads shell_ at the click, so the latest setShell() counts. An empty std::function would
        // throw if called, hence the test.
        if (shell_.toggleDrawer) shell_.toggleDrawer();
    });
    operatorMode_ = settings_.operatorMode.connect([this](const bool&) { refresh(); });
    refresh();
}

InspectorButtonView::~InspectorButtonView() = default;

// isDrawerPresented is a copied value, so the owner has to call this again whenever the drawer
// opens or closes, or the title and help go stale.
void InspectorButtonView::setShell(DeckShellActions shell) {
    shell_ = std::move(shell);
    refresh();
}

void InspectorButtonView::refresh() {
    const auto view = InspectorButton::derive({shell_.isDrawerPresented, settings_.operatorMode()});
    setText(q(view.title));
    setAccessibleName(q(view.title));
    setToolTip(q(view.help));
}

// ---- The operator-mode button.

std::string OperatorModeButtonView::help() {
    return "Operator mode is on. Click to exit (" + shortcutText("Ctrl+Shift+O") + ").";
}

OperatorModeButtonView::OperatorModeButtonView(AppSettings& settings, bool isOn, QWidget* parent)
    : CapsuleButton("Operator Mode", parent), settings_(settings) {
    setObjectName("operatorMode");
    setSymbol("rectangle.dashed");
    setToolTip(q(help()));
    setAccessibleName("Operator Mode");
    // Set once here: the button does not follow the setting itself. MainToolbar listens to it and
    // rebuilds its row.
    setVisible(isOn);
    connect(this, &QAbstractButton::clicked, this, [this] { settings_.operatorMode.set(false); });
}

}  // namespace velmorant
