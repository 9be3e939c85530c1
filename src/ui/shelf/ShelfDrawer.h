#pragma once
// The inspector shelf of a deck window: a tab bar above the selected tab's pane. Panes are built
// when their tab is first shown and kept, hidden and disabled, while others show, so a tab comes
// back as it was left; only the selected pane is visible, enabled, accessible and active. The
// selected tab belongs to the window (which stores it): the tab bar asks the window to select,
// and the window sets the drawer's tab.
#include <array>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "base/Connection.h"
#include "ui/shelf/ShelfPanes.h"
#include "ui/shelf/TabBadge.h"

class QStackedWidget;
class QToolButton;

namespace velmorant {

class AppState;
class ReplayActionsModel;
struct MediaState;
struct StreamingState;

/// One tab's button: its symbol, tinted when selected on a rounded fill, with its mark at the
/// top trailing corner.
class ShelfTabButton : public QAbstractButton {
public:
    ShelfTabButton(ShelfTab tab, QWidget* parent = nullptr);
    ShelfTab tab() const { return tab_; }
    TabBadge* badge() const { return badge_; }
    /// Applies the tab's status: the mark, the help text and the accessible value.
    void setStatus(const TabStatus& status);
    const TabStatus& status() const { return status_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBadge();
    ShelfTab tab_;
    TabBadge* badge_ = nullptr;
    TabStatus status_;
    bool everSet_ = false;
};

class ShelfTabBar : public QWidget {
public:
    static constexpr int barHeight = 36;

    struct Environment {
        /// The button of a tab was clicked.
        std::function<void(ShelfTab)> select;
        /// Opens the window of an identifier (the registry's).
        std::function<void(std::string_view id)> openWindow;
    };

    ShelfTabBar(ReplayActionsModel& replay, MediaState& media, StreamingState& streaming, Environment environment,
                QWidget* parent = nullptr);
    ~ShelfTabBar() override;

    void setTab(ShelfTab tab);
    ShelfTab tab() const { return tab_; }
    ShelfTabButton* button(ShelfTab tab) const { return buttons_[size_t(ShelfTabs::number(tab) - 1)]; }
    QToolButton* openInWindowButton() const { return openInWindow_; }
    QWidget* row() const { return row_; }

    /// The help text of a tab's button: its title, its shortcut and the status's suffix.
    static std::string help(ShelfTab tab, const TabStatus& status);

private:
    void refreshStatus();
    void applyTab();

    ReplayActionsModel& replay_;
    MediaState& media_;
    StreamingState& streaming_;
    Environment environment_;
    ShelfTab tab_ = ShelfTab::clips;
    QWidget* row_ = nullptr;
    std::array<ShelfTabButton*, ShelfTabs::allCases.size()> buttons_{};
    QToolButton* openInWindow_ = nullptr;
    std::optional<TabStatus::Inputs> shownInputs_;
    std::vector<Connection> connections_;
};

class ShelfDrawer : public QWidget {
public:
    struct Environment {
        /// Builds a tab's pane; none: `ShelfPanes::standard(state)`.
        ShelfPaneFactory makePane;
        /// The window's selection of a tab; none: the drawer selects on its own.
        std::function<void(ShelfTab)> select;
        std::function<void(std::string_view id)> openWindow;
    };

    ShelfDrawer(AppState& state, ShelfTab tab, Environment environment, QWidget* parent = nullptr);
    ~ShelfDrawer() override;

    /// Shows `tab`, building its pane when it was never shown.
    void setTab(ShelfTab tab);
    ShelfTab tab() const { return tab_; }
    ShelfTabBar* tabBar() const { return bar_; }
    /// The pane of `tab`, or null when the tab was never shown.
    ShelfPane* pane(ShelfTab tab) const;
    /// The panes built, in tab order.
    std::vector<ShelfPane*> panes() const;

private:
    Environment environment_;
    ShelfTab tab_;
    ShelfTabBar* bar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::map<ShelfTab, ShelfPane*> panes_;
};

}  // namespace velmorant
