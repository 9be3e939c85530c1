/*
 * Implements two deck buttons that mirror a model and never change their own look directly on a
 * click. A click goes out to the operator actions or the defaults store, and the resulting change
 * notification leads back to refresh(). That derives a new view state, compares it with the one
 * shown and repaints if they differ. Painting reads the stored view state, apart from the pressed
 * look and the blink, which are worked out at paint time.
 */
#include "ui/switching/DeckButtons.h"

#include <cmath>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "app/DelayEditsModel.h"
#include "app/Workspace.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/DefaultsStore.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/model/AudioMixerRules.h"

namespace velmorant {

// ---- Fade to black

FadeToBlackButton::FadeToBlackButton(AppSettings& settings, DelayEditsModel& edits, OperatorActions& actions,
                                     QWidget* parent)
    : QAbstractButton(parent), settings_(settings), edits_(edits), actions_(actions), now_([] { return std::chrono::system_clock::now(); }) {
    installMixerAccessibility();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText("FTB");
    blink_.setInterval(500);
    // The timer only asks for repaints. The blink phase comes from the clock in faceOpacity(), so
    // a late or lost tick cannot put it out of step.
    connect(&blink_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] { actions_.toggleFadeToBlack(); });
    connections_.push_back(edits_.programFadedToBlack.connect([this](const bool&) { refresh(); }));
    connections_.push_back(settings_.fadeToBlackSeconds.connect([this](const double&) { refresh(); }));
    connections_.push_back(AccessibilitySettings::current().connect([this](const auto&) { refresh(); }));
    refresh();
}

// Runs for changes to the black state, the fade length and the accessibility settings, and once
// from the constructor.
void FadeToBlackButton::refresh() {
    const FadeToBlackState next =
        FadeToBlackState::derive(edits_.programFadedToBlack(), settings_.fadeToBlackSeconds(),
                                 AccessibilitySettings::current().reduceMotion());
    // Starting a running QTimer restarts its interval, so frequent refreshes could hold back the
    // next tick. The check leaves a running timer alone.
    if (next.blinks && !blink_.isActive()) blink_.start();
    if (!next.blinks) blink_.stop();
    // The tooltip test lets the first call through: the derived state may equal the default
    // shown_, yet the tooltip and accessible name have not been set.
    if (next == shown_ && !toolTip().isEmpty()) return;
    shown_ = next;
    setToolTip(QString::fromStdString(shown_.help));
    setAccessibleName(QString::fromStdString(shown_.accessibleName));
    update();
}

double FadeToBlackButton::faceOpacity() const {
    const double pressed = isDown() ? 0.7 : 1.0;
    // Pressing and blinking multiply: a blink opacity of 0.5 while held down gives 0.7 × 0.5 =
    // 0.35.
    return shown_.blinks ? pressed * FadeToBlackState::blinkOpacity(now_()) : pressed;
}

QSize FadeToBlackButton::sizeHint() const {
    const QFontMetrics metrics(Fonts::callout(QFont::DemiBold));
    return {metrics.horizontalAdvance("FTB") + 32, 28};
}

void FadeToBlackButton::paintEvent(QPaintEvent*) {
    // The unlit face is drawn by the platform style, so it looks like an ordinary push button.
    // QAbstractButton has no look of its own, and initFrom() does not fill in the text or the
    // raised or sunken state.
    if (!shown_.lit) {
        QStylePainter painter(this);
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        painter.setFont(Fonts::callout(QFont::DemiBold));
        option.fontMetrics = painter.fontMetrics();
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before both the face and the text are drawn, so the label fades together with its
    // background.
    painter.setOpacity(faceOpacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::onAir());
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
    painter.setPen(Qt::white);
    painter.setFont(Fonts::text(11, QFont::DemiBold));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// ---- Audio mixer

MixerButton::MixerButton(std::shared_ptr<DefaultsStore> defaults, std::function<void(const std::string&)> openWindow,
                         QWidget* parent)
    : QAbstractButton(parent), defaults_(std::move(defaults)), openWindow_(std::move(openWindow)) {
    // Watches the stored placement, so the button also follows changes made elsewhere. The click
    // handler relies on this too, as it writes the value without calling refresh().
    stored_ = DefaultsKeyChanges::observe(*defaults_, WorkspaceLayout::mixerPlacementKey, [this] { refresh(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The press is decided from the placement stored at this moment, not from shown_. Writing
        // and opening a window are separate outcomes, and either may be absent.
        const auto press = MixerButtonState::press(placement());
        if (press.store) defaults_->set(WorkspaceLayout::mixerPlacementKey, *press.store);
        if (press.opensWindow && openWindow_) openWindow_("audio-mixer");
    });
    refresh();
}

std::string MixerButton::placement() const {
    const auto stored = defaults_->object(WorkspaceLayout::mixerPlacementKey);
    // The type is checked first because get<std::string>() throws on a JSON value that is not a
    // string.
    return stored && stored->is_string() ? stored->get<std::string>() : std::string(AudioMixerPlacement::hidden);
}

void MixerButton::refresh() {
    const MixerButtonState next = MixerButtonState::derive(placement());
    // The text is empty until the first refresh, which must fill in the labels even if the derived
    // state equals the default.
    if (next == shown_ && !text().isEmpty()) return;
    shown_ = next;
    setText(QString::fromStdString(shown_.label));
    setToolTip(QString::fromStdString(shown_.help));
    setAccessibleName(QString::fromStdString(shown_.accessibleName));
    update();
}

void MixerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) painter.setOpacity(0.6);
    const QColor colour = shown_.accent ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText);
    // The icon is a centred square with 4 pixels taken off the shorter side. At the hinted 28 by
    // 24 the side is 20 and the box starts at (4, 2).
    const int side = std::min(width(), height()) - 4;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    SymbolIcon::paint(painter, box, "slider.vertical.3", colour);
}

}  // namespace velmorant
