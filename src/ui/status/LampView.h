#pragma once
// One status lamp as a chip of the status bar: its tinted symbol, optionally its title and its
// value (a live label for a moving lamp), with the lamp's help as tooltip. Interactive, the
// whole row is one borderless button that carries out the lamp's action; plain (snapshot runs),
// it is no button and only shows its tooltip. The chip keeps no state of the system.
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "base/Connection.h"
#include "ui/status/LampValues.h"
#include "ui/status/model/LampAccessibility.h"
#include "ui/status/model/StatusLamp.h"

class QHBoxLayout;
class QLabel;

namespace velmorant {

class AppSettings;
class LampValueLabel;
class OperatorActions;
struct WindowState;

class LampView : public QWidget {
public:
    /// What a click reaches outside the chip.
    struct Actions {
        std::function<void(ShelfTab)> onOpenTab;
        /// Opens the Settings window (the page is written under "settingsSection" first).
        std::function<void()> openSettings;
    };

    /// `actions`: the recording menu's stop; `settings`: where a settings click writes the page;
    /// `window`: the input sheet a device click presents; `values`: what a live value reads.
    LampView(OperatorActions& operatorActions, AppSettings& settings, WindowState& window, LampValueSources values,
             Lamp lamp, bool showTitle, bool showValue, Actions actions, bool plain, QWidget* parent = nullptr);

    /// Redraws what differs from what the chip shows.
    void setLamp(const Lamp& lamp);
    void setShows(bool showTitle, bool showValue);
    /// The chip's width when it shows the title and the value as asked (the bar fits its row
    /// with it without trying each style on the widgets).
    int widthFor(bool showTitle, bool showValue) const;
    const Lamp& lamp() const { return lamp_; }
    bool plain() const { return plain_; }

    /// The chip's button; none in the plain form.
    QAbstractButton* button() const { return button_; }
    /// The recording menu (built on the first click of a recording lamp).
    QMenu* recordingMenu() const { return menu_; }
    bool showsRecordingMenu() const { return showsRecordingMenu_; }
    void setShowsRecordingMenu(bool shown);
    /// The live value label; none unless a moving value shows.
    LampValueLabel* valueLabel() const { return live_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* staticValueLabel() const { return value_; }
    /// Repaints of the chip and its button (a clock tick must add none).
    int paints() const { return paints_; }

    /// How long the diagnostics focus request waits after the tab opened.
    static constexpr int focusDelayMilliseconds = 250;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void click();
    void applyStyle();
    void applyAccessibility();
    void updateValue();
    /// The recording menu's symbols in the appearance now.
    void paintMenuIcons();

    OperatorActions& operatorActions_;
    AppSettings& settings_;
    WindowState& window_;
    LampValueSources values_;
    Lamp lamp_;
    bool showTitle_;
    bool showValue_;
    Actions actions_;
    bool plain_;
    QAbstractButton* button_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QLabel* symbol_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* value_ = nullptr;
    LampValueLabel* live_ = nullptr;
    Connection liveText_;
    QPointer<QMenu> menu_;
    bool showsRecordingMenu_ = false;
    int paints_ = 0;
    Connection contrast_;
};

}  // namespace velmorant
