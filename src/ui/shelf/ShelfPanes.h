#pragma once
// The panes of the shelf's tabs. A pane is built the first time its tab is shown and then lives,
// hidden, until its drawer goes; `setActive` tells it whether it is the shown one, so that work
// only the shown pane needs (polling, previews) can pause. Until a tab's own view is registered
// the factory makes a placeholder, which counts how often it was built.
#include <array>
#include <functional>

#include <QWidget>

#include "ui/kit/model/ShelfTab.h"

namespace velmorant {

class AppState;

class ShelfPane : public QWidget {
public:
    explicit ShelfPane(QWidget* parent = nullptr) : QWidget(parent) {}
    /// Whether this pane is its drawer's shown pane (a tab window's pane is always active).
    virtual void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }

private:
    bool active_ = true;
};

/// Builds the pane of `tab`; `compact` in the drawer, not in the tab's own window.
using ShelfPaneFactory = std::function<ShelfPane*(ShelfTab tab, bool compact)>;

/// A tab whose own view comes later: its name in the middle.
class PlaceholderPane : public ShelfPane {
public:
    PlaceholderPane(ShelfTab tab, bool compact, QWidget* parent = nullptr);
    ShelfTab tab() const { return tab_; }
    bool compact() const { return compact_; }

    /// How many placeholders of `tab` were built since the program started.
    static int constructions(ShelfTab tab);

private:
    ShelfTab tab_;
    bool compact_;
};

namespace ShelfPanes {
/// The placeholders of the panes still to come, the stream tab's framed as one accessible group
/// "Stream setup and status".
ShelfPaneFactory standard();
/// The panes over `state`: the recordings pane, the Media pane, the stream setup form, and
/// `standard()`'s for the tabs still to come.
ShelfPaneFactory standard(AppState& state);
}  // namespace ShelfPanes

}  // namespace velmorant
