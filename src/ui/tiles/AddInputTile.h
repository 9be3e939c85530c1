#pragma once
// The last tile of the inputs bar: a dashed, empty tile with a plus that opens the menu of
// everything that can become a switcher input. The menu is rebuilt from the model each time it
// opens.
#include <functional>

#include <QToolButton>

class QMenu;

namespace velmorant {

class AddInputTile : public QToolButton {
public:
    static constexpr int tileWidth = 72;
    static constexpr int inputLimit = 8;

    /// `fill` builds the menu afresh each time it opens.
    explicit AddInputTile(std::function<void(QMenu&)> fill, QWidget* parent = nullptr);
    /// Rebuilds the menu from the model (as opening it does).
    void rebuildMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QMenu&)> fill_;
};

}  // namespace velmorant
