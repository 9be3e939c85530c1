/*
 * Shows one lamp as a row of symbol, title and value, and turns a click into the lamp's action.
 * setLamp and setShows store the new state and then bring the widgets in line through updateValue,
 * applyStyle and applyAccessibility. A lamp with a moving value swaps the static value label for a
 * LampValueLabel, which updates itself and calls back only to renew the button's spoken name.
 * Clicks reach the outside through the given callbacks, settings, window state and operator
 * actions. In the plain form button_ stays null, so code that uses it has to check first.
 */
#include "ui/status/LampView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "app/WindowState.h"
#include "control/DeckRequests.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/status/LampValues.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

/// The chip's face as a borderless button: it draws nothing of its own, its row is the face.
class LampButton : public QAbstractButton {
public:
    // The counter belongs to the chip and is held by reference, so repaints of the button and of
    // the chip add up in one number.
    LampButton(int& paints, QWidget* parent) : QAbstractButton(parent), paints_(paints) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
    }
    // Takes its size from the row laid out inside it, since the button has no text or icon of its
    // own to measure.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override { ++paints_; }

private:
    int& paints_;
};

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

}  // namespace

LampView::LampView(OperatorActions& operatorActions, AppSettings& settings, WindowState& window,
                   LampValueSources values, Lamp lamp, bool showTitle, bool showValue, Actions actions, bool plain,
                   QWidget* parent)
    : QWidget(parent),
      operatorActions_(operatorActions),
      settings_(settings),
      window_(window),
      values_(values),
      lamp_(std::move(lamp)),
      showTitle_(showTitle),
      showValue_(showValue),
      actions_(std::move(actions)),
      plain_(plain) {
    setObjectName(QString::fromUtf8(StatusLampIDs::rawValue(lamp_.id).data()));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The labels' parent and the row's owner: the button when there is one, otherwise the chip
    // itself.
    QWidget* face = this;
    if (!plain_) {
        button_ = new LampButton(paints_, this);
        button_->setObjectName("button");
        connect(button_, &QAbstractButton::clicked, this, [this] { click(); });
        outer->addWidget(button_);
        face = button_;
    }
    row_ = new QHBoxLayout;
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(5);
    if (face == this)
        outer->addLayout(row_);
    else
        face->setLayout(row_);

    symbol_ = new QLabel(face);
    symbol_->setObjectName("symbol");
    symbol_->setFont(SymbolIcon::font(14));
    title_ = new QLabel(face);
    title_->setObjectName("title");
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Fonts::subheadline());
    title_->setMinimumWidth(0);
    // Ignored together with a minimum width of 0 lets the layout squeeze the title below its text
    // width, while the values below are Fixed and keep their full width.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value_ = new QLabel(face);
    value_->setObjectName("value");
    value_->setTextFormat(Qt::PlainText);
    value_->setFont(Fonts::subheadline());
    value_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    for (QLabel* part : {symbol_, title_, value_}) {
        // The labels cover the button, so without this the mouse events would land on them instead
        // of on the button.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        row_->addWidget(part);
    }
    // Passes the member to itself, which is harmless: the fields already hold the lamp and this
    // fills the labels from it. For a moving lamp whose value shows, it also builds the live
    // label, as live_ is still null.
    setLamp(lamp_);
    updateValue();
    applyStyle();
    applyAccessibility();
    contrast_ = AccessibilitySettings::current().connect([this](const AccessibilitySettings::Values&) { applyStyle(); });
}

void LampView::setLamp(const Lamp& lamp) {
    // Must be worked out before lamp_ is overwritten. The second half catches a moving lamp that
    // should show a live label but has none yet, as on the first call from the constructor.
    const bool movingChanged = lamp.moving != lamp_.moving || (lamp.moving && !live_ && showValue_);
    lamp_ = lamp;
    setTextIfChanged(symbol_, SymbolIcon::text(lamp_.symbol));
    setTextIfChanged(title_, lamp_.title ? q(*lamp_.title) : QString());
    setTextIfChanged(value_, q(lamp_.value));
    const QString help = q(lamp_.help);
    if (toolTip() != help) setToolTip(help);
    if (button_ && button_->toolTip() != help) button_->setToolTip(help);
    if (movingChanged) updateValue();
    applyStyle();
    applyAccessibility();
}

void LampView::setShows(bool showTitle, bool showValue) {
    if (showTitle == showTitle_ && showValue == showValue_) return;
    showTitle_ = showTitle;
    showValue_ = showValue;
    updateValue();
    applyAccessibility();
}

// Measures from texts and fonts rather than from what is visible, so a style can be judged before
// it is applied. With a symbol of 16, a title of 40 and a value of 30, both shown, the result is
// 16 + 5 + 40 + 5 + 30 + 2 = 98. A moving lamp without a live label is measured by its static
// value text in the live label's font.
int LampView::widthFor(bool showTitle, bool showValue) const {
    int width = symbol_->sizeHint().width();
    if (showTitle && lamp_.title) width += row_->spacing() + title_->fontMetrics().horizontalAdvance(title_->text());
    if (showValue) {
        const QString text = lamp_.moving && live_ ? live_->text() : value_->text();
        const QFont font = lamp_.moving ? Fonts::text(Fonts::subheadline().pointSizeF()) : value_->font();
        width += row_->spacing() + QFontMetrics(font).horizontalAdvance(text) + 2;
    }
    return width;
}

void LampView::updateValue() {
    const bool titleShown = showTitle_ && lamp_.title;
    title_->setVisible(titleShown);
    const bool liveShown = showValue_ && lamp_.moving;
    // A live label is bound to one kind of value for life, so a change of kind needs a new one.
    // Its text connection is dropped before the label is deleted, and clearing the pointer lets
    // the next block build the replacement.
    if (live_ && (!liveShown || live_->moving() != *lamp_.moving)) {
        liveText_.disconnect();
        delete live_;
        live_ = nullptr;
    }
    if (liveShown && !live_) {
        live_ = new LampValueLabel(values_, *lamp_.moving, button_ ? static_cast<QWidget*>(button_) : this);
        live_->setFont(Fonts::text(Fonts::subheadline().pointSizeF()));
        live_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        live_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The spoken name contains the drawn value, so it has to follow each change of the text.
        liveText_ = live_->connectText([this](const QString&) { applyAccessibility(); });
        row_->addWidget(live_);
        // The new label has no ink yet; styling it here covers callers such as setShows that do
        // not call applyStyle themselves.
        applyStyle();
    }
    // The live label stands after value_ in the row, so hiding value_ for a moving lamp puts the
    // live text in its place.
    value_->setVisible(showValue_ && !lamp_.moving);
}

// Caution and critical colour the symbol alone; the value then takes the primary ink for
// legibility, and the title keeps following the contrast setting whatever the tone.
void LampView::applyStyle() {
    const ColorScheme scheme = colorSchemeOf(this);
    const bool contrast = AccessibilitySettings::current().increaseContrast();
    QColor symbol = Theme::secondary(scheme);
    QColor value = contrast ? Theme::primary(scheme) : Theme::secondary(scheme);
    if (lamp_.tone == LampTone::caution) {
        symbol = Theme::caution();
        value = Theme::primary(scheme);
    } else if (lamp_.tone == LampTone::critical) {
        symbol = Theme::destructive();
        value = Theme::primary(scheme);
    }
    applyInkWhenEnabled(symbol_, symbol);
    applyInkWhenEnabled(title_, contrast ? Theme::primary(scheme) : Theme::secondary(scheme));
    applyInkWhenEnabled(value_, value);
    if (live_) applyInkWhenEnabled(live_, value);
}

void LampView::applyAccessibility() {
    // The name and description belong to the button, so the plain form has nothing to update.
    if (!button_) return;
    QString name;
    // The lamp's own label is used for a static value or when the lamp brings accessibility text;
    // otherwise the name is built from the visible parts, so a title "Delay" beside a live "12 s"
    // reads "Delay 12 s".
    if (!lamp_.moving || lamp_.accessibility) {
        name = q(LampAccessibility::label(lamp_));
    } else {
        // A live value is read as drawn: the title and the value where they show.
        QStringList parts;
        if (showTitle_ && lamp_.title) parts << q(*lamp_.title);
        if (live_) parts << live_->text();
        name = parts.join(' ');
    }
    if (button_->accessibleName() != name) button_->setAccessibleName(name);
    const QString description = q(LampAccessibility::hint(lamp_));
    if (button_->accessibleDescription() != description) button_->setAccessibleDescription(description);
}

void LampView::click() {
    const Lamp::Action& action = lamp_.action;
    switch (action.kind) {
        case Lamp::Action::Kind::tab:
            if (actions_.onOpenTab) actions_.onOpenTab(action.tab);
            break;
        case Lamp::Action::Kind::settings:
            // Written before the window is opened, so that the page is already stored when the
            // callback runs.
            settings_.defaults()->set(SettingsSections::storedKey, std::string(rawValue(action.section)));
            if (actions_.openSettings) actions_.openSettings();
            break;
        case Lamp::Action::Kind::diagnostics: {
            if (actions_.onOpenTab) actions_.onOpenTab(ShelfTab::diagnostics);
            // Held by the application, not the chip: the request goes out even if the chip is gone.
            QTimer::singleShot(focusDelayMilliseconds, QCoreApplication::instance(),
                               [stat = action.stat] { DiagnosticsFocusRequest::post(stat); });
            break;
        }
        case Lamp::Action::Kind::deviceSheet: window_.isDeviceSheetPresented.set(true); break;
        case Lamp::Action::Kind::recordingMenu: setShowsRecordingMenu(true); break;
    }
}

void LampView::setShowsRecordingMenu(bool shown) {
    // The flag mirrors whether the menu is open, so a repeated request neither pops it up twice
    // nor hides it again.
    if (shown == showsRecordingMenu_) return;
    showsRecordingMenu_ = shown;
    if (!shown) {
        if (menu_) menu_->hide();
        return;
    }
    // Built once and reused; its icons, which depend on the appearance, are painted by
    // paintMenuIcons.
    if (!menu_) {
        menu_ = new QMenu(this);
        menu_->setObjectName("recordingMenu");
        menu_->setToolTipsVisible(true);
        QAction* stop = menu_->addAction(tr("Stop Recording"));
        stop->setObjectName("stopRecording");
        stop->setToolTip(tr("Stop Recording (%1). Ends this recording; the delay and replay stop with it.")
                             .arg(q(shortcutText("Ctrl+Shift+R"))));
        QAction* show = menu_->addAction(tr("Show Recordings"));
        show->setObjectName("showRecordings");
        paintMenuIcons();
        // The menu closes before the entry acts, so a confirmation of the stop comes up alone.
        connect(stop, &QAction::triggered, this, [this] {
            setShowsRecordingMenu(false);
            operatorActions_.stopCaptureRequested();
        });
        connect(show, &QAction::triggered, this, [this] {
            setShowsRecordingMenu(false);
            if (actions_.onOpenTab) actions_.onOpenTab(ShelfTab::recordings);
        });
        // Covers the ways of closing that bypass setShowsRecordingMenu, such as Escape or a click
        // outside; a flag left true would make the next click do nothing.
        connect(menu_, &QMenu::aboutToHide, this, [this] { showsRecordingMenu_ = false; });
    }
    QWidget* anchor = button_ ? static_cast<QWidget*>(button_) : this;
    // Opens at the lower left corner of the chip; popup returns at once, so the choice arrives
    // through the triggered signals.
    menu_->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void LampView::paintMenuIcons() {
    if (!menu_) return;
    // The ink is baked into the pixmaps, so they have to be drawn again after a palette change;
    // before the first opening there is no menu and nothing to do.
    const QColor ink = Theme::primary(colorSchemeOf(this));
    for (QAction* action : menu_->actions()) {
        if (action->objectName() == "stopRecording") action->setIcon(QIcon(SymbolIcon::pixmap("stop.fill", 16, ink)));
        if (action->objectName() == "showRecordings") action->setIcon(QIcon(SymbolIcon::pixmap("film.stack", 16, ink)));
    }
}

void LampView::paintEvent(QPaintEvent* event) {
    ++paints_;
    QWidget::paintEvent(event);
}

void LampView::changeEvent(QEvent* event) {
    // The inks are chosen from the colour scheme when applied, so a switch between light and dark
    // needs them picked again for labels and menu alike.
    if (event->type() == QEvent::PaletteChange) {
        applyStyle();
        paintMenuIcons();
    }
    QWidget::changeEvent(event);
}

}  // namespace velmorant
