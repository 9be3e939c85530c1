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

bool withoutPicture(const SignalStatus& signal) { return !signal.isLocked(); }

bool recordingRuns(const CaptureState& state) {
    return state.kind() == CaptureState::Kind::starting || state.kind() == CaptureState::Kind::capturing;
}

bool reconnecting(const CaptureState& state) { return state.kind() == CaptureState::Kind::reconnecting; }

std::string formatName(const SignalStatus& signal) { return signal.format() ? signal.format()->standardName() : ""; }

void paint(QLabel* label, ToolbarInk ink) {
    followInk(label, [ink](const QWidget* where) { return toolbarInkColor(ink, colorSchemeOf(where)); });
}
}  // namespace

const SignalStatus& InputButton::shownSignal() const {
    return monitorState.isActive() && !recordingRuns(captureState) ? monitorSignal : signal;
}

std::string InputButton::formatText() const {
    if (reconnecting(captureState)) return "\u00B7 Reconnecting\u2026";
    if (withoutPicture(shownSignal())) return recordingRuns(captureState) ? "\u00B7 No signal" : "";
    return "\u00B7 " + formatName(shownSignal());
}

std::string InputButton::signalText() const {
    if (reconnecting(captureState)) return "reconnecting";
    if (withoutPicture(shownSignal())) return recordingRuns(captureState) ? "no signal" : "not recording";
    return formatName(shownSignal());
}

InputButton::ViewState InputButton::derive(const InputButton& in) {
    ViewState view;
    const std::string keys = shortcutText("Ctrl+I");
    if (!in.hasDevice) {
        view.help = "Select Input (" + keys + "). Choose the device your camera or switcher is plugged into.";
        view.accessible = "Input, none selected. Select Input";
        return view;
    }
    view.placeholder = false;
    // The symbol reads the recording's own signal, whatever signal the text shows.
    if (recordingRuns(in.captureState) && withoutPicture(in.signal)) {
        view.symbol = "video.slash.fill";
        view.symbolInk = ToolbarInk::destructive;
    } else if (reconnecting(in.captureState)) {
        view.symbol = "arrow.triangle.2.circlepath";
        view.symbolInk = ToolbarInk::caution;
    }
    view.name = in.deviceName;
    view.formatText = in.formatText();
    if (reconnecting(in.captureState)) view.formatInk = ToolbarInk::caution;
    else if (withoutPicture(in.shownSignal())) view.formatInk = ToolbarInk::destructive;
    view.help = "Select Input (" + keys + "). Now using " + in.deviceName + ".";
    view.accessible = "Input " + in.deviceName + ", " + in.signalText();
    return view;
}

InputButton InputButton::read(const RecordingState& recording) {
    const EngineStatus& engine = recording.engine();
    return {.hasDevice = engine.deviceID.has_value(),
            .deviceName = engine.deviceName,
            .captureState = engine.captureState,
            .monitorState = engine.monitorState,
            .signal = engine.signal,
            .monitorSignal = engine.monitorSignal};
}

InputButtonView::InputButtonView(RecordingState& recording, WindowState& windows, QWidget* parent)
    : QAbstractButton(parent), recording_(recording), windows_(windows) {
    setObjectName("inputButton");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void InputButtonView::refresh() {
    const InputButton::ViewState next = InputButton::derive(InputButton::read(recording_));
    if (everApplied_ && next == shown_) return;
    everApplied_ = true;
    shown_ = next;
    if (next.placeholder) {
        symbol_->hide();
        format_->hide();
        name_->setText("Select Input\u2026");
        name_->setMinimumWidth(0);
        name_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        symbol_->setVisible(!next.symbol.empty());
        if (!next.symbol.empty())
            symbol_->setPixmap(
                SymbolIcon::pixmap(next.symbol, symbolSize, toolbarInkColor(next.symbolInk, colorSchemeOf(this))));
        const QString line = q(oneLine(next.name));
        name_->setText(line);
        // Its ideal width up to 220 px, never less.
        name_->setFixedWidth(std::min(nameMaximumWidth, name_->fontMetrics().horizontalAdvance(line) + 1));
        format_->setVisible(!next.formatText.empty());
        format_->setText(q(next.formatText));
        paint(format_, next.formatInk);
    }
    setToolTip(q(next.help));
    setAccessibleName(q(next.accessible));
    updateGeometry();
}

}  // namespace velmorant
