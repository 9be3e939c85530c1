#pragma once
// The last tile of the inputs bar: a dashed, empty tile with a plus that opens the menu of
// everything that can become a switcher input. The menu is built from the model when it opens,
// and again while it is open whenever what it offers changes (`modelChanged`).
#include <functional>
#include <vector>

#include <QToolButton>

#include "ui/tiles/AddInputMenu.h"

class QMenu;

namespace velmorant {

class AddInputTile : public QToolButton {
public:
    static constexpr int tileWidth = 72;
    static constexpr int inputLimit = 8;

    /// `entries` gives the menu for the model as it is now; chosen items call `perform`.
    AddInputTile(std::function<std::vector<AddInputMenu::Entry>()> entries,
                 std::function<void(const AddInputMenu::Choice&)> perform, QWidget* parent = nullptr);
    /// Brings the menu up to date with the model (as opening it does); a menu that would read
    /// the same is left as it is, so the item under the pointer stays highlighted.
    void rebuildMenu();
    /// Something the menu reads changed: an open menu follows at once, a closed one when it opens.
    void modelChanged();
    /// Times the menu was built anew.
    int builds() const { return builds_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<std::vector<AddInputMenu::Entry>()> entries_;
    std::function<void(const AddInputMenu::Choice&)> perform_;
    std::vector<AddInputMenu::Entry> shown_;
    bool built_ = false;
    int builds_ = 0;
};

}  // namespace velmorant
