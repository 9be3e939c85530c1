#pragma once
// The toolbar's Settings item: an icon-only gear button that opens the Settings window. It binds
// no key of its own (Ctrl+, belongs to the menu bar's Settings command, which its help names).
#include <functional>

#include <QToolButton>

namespace velmorant {

class SettingsToolbarButton final : public QToolButton {
public:
    explicit SettingsToolbarButton(std::function<void()> openSettings, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    /// Draws the gear in the button's text colour, so it follows the window's appearance.
    void paintIcon();

    std::function<void()> openSettings_;
};

}  // namespace velmorant
