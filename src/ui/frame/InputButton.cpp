/*
 * Shows the recording's input as a row of symbol, name and format inside one button, and asks for
 * the device sheet when clicked. Each engine status change runs refresh(), which derives a fresh
 * view state from the recording and touches the widgets only if that state differs from the one
 * shown. The labels paint the content; the button itself paints just its focus ring.
 */
#include "ui/frame/InputButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/RecordingState.h"
#include "app/WindowState.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

constexpr int leadingPadding = 6, trailingPadding = 11, partSpacing = 4, symbolSize = 14;

void paint(QLabel* label, ToolbarInk ink) {
    // Passes a function instead of a fixed colour, so the ink is worked out from the colour scheme
    // of the widget it is asked for.
    followInk(label, [ink](const QWidget* where) { return toolbarInkColor(ink, colorSchemeOf(where)); });
}
}  // namespace

InputButtonView::InputButtonView(RecordingState& recording, WindowState& windows, QWidget* parent)
    : QAbstractButton(parent), recording_(recording), windows_(windows) {
    setObjectName("inputButton");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tab reaches the button, but a click does not take the keyboard focus away from where it was.
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leadingPadding, 0, trailingPadding, 0);
    row->setSpacing(partSpacing);
    symbol_ = new QLabel(this);
    name_ = new ElidingLabel(this);
    name_->setObjectName("inputName");
    name_->setElideMode(Qt::ElideMiddle);
    format_ = new QLabel(this);
    format_->setObjectName("inputFormat");
    for (QLabel* part : {symbol_, static_cast<QLabel*>(name_), format_}) {
        part->setFont(Fonts::callout());
        // Lets mouse events through to the button; otherwise a press on the text would land on the
        // label.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(part, 0, Qt::AlignVCenter);
    }
    // The format keeps its ideal size; the name gives way down to its own limit.
    format_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [this] { windows_.isDeviceSheetPresented.set(true); });
    engine_ = recording_.engine.connect([this](const EngineStatus&) { refresh(); });
    refresh();
}

InputButtonView::~InputButtonView() = default;

QSize InputButtonView::sizeHint() const { return layout()->sizeHint(); }

QSize InputButtonView::minimumSizeHint() const { return layout()->minimumSize(); }

void InputButtonView::paintEvent(QPaintEvent*) {
    // Plain: only the focus ring; the parts draw themselves.
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Highlight));
    // Moved in by half a pixel so the one-pixel outline stays inside the button and is not clipped
    // at its edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void InputButtonView::refresh() {
    const InputButton::ViewState next = InputButton::derive(InputButton::read(recording_));
    // everApplied_ forces the first pass: a first state equal to the default-constructed shown_
    // would otherwise leave the labels unset.
    if (everApplied_ && next == shown_) return;
    everApplied_ = true;
    shown_ = next;
    if (next.placeholder) {
        symbol_->hide();
        format_->hide();
        name_->setText("Select Input\u2026");
        // Lifts the fixed width that an earlier named input left on the label, which could cut the
        // placeholder short.
        name_->setMinimumWidth(0);
        name_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        symbol_->setVisible(!next.symbol.empty());
        if (!next.symbol.empty())
            symbol_->setPixmap(
                SymbolIcon::pixmap(next.symbol, symbolSize, toolbarInkColor(next.symbolInk, colorSchemeOf(this))));
        const QString line = q(oneLine(next.name));
        // A name measuring 150 px gets a width of 151; one measuring 400 px gets 220 and is elided
        // in the middle.
        name_->setText(line);
        // Its ideal width up to 220 px, never less.
        name_->setFixedWidth(std::min(nameMaximumWidth, name_->fontMetrics().horizontalAdvance(line) + 1));
        format_->setVisible(!next.formatText.empty());
        format_->setText(q(next.formatText));
        paint(format_, next.formatInk);
    }
    setToolTip(q(next.help));
    setAccessibleName(q(next.accessible));
    // The size hints come from the row, so the surrounding layout has to ask for them again after
    // the parts change.
    updateGeometry();
}

}  // namespace velmorant
