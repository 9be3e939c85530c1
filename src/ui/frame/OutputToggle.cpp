/*
 * Keeps one checkable toolbar button in step with Program, two settings and the connected screens.
 * Each of those signals, and a click, ends in refresh(), which reads the current facts, derives a
 * view state and applies it only when it differs from the one on show. Colour has a second path: a
 * palette change runs applyInk() alone, over the state derived last.
 */
#include "ui/frame/OutputToggle.h"

#include <QEvent>

#include "app/ProgramState.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/KeepsFocusAcrossRestyle.h"
#include "ui/kit/model/Theme.h"
#include "ui/outputs/QScreenDirectory.h"
#include "ui/kit/QtText.h"

namespace velmorant {

OutputToggleView::OutputToggleView(OperatorActions& actions, ProgramState& program, AppSettings& settings,
                                   ScreenDirectory* screens, QWidget* parent)
    : CapsuleButton({}, parent), actions_(actions), program_(program), settings_(settings), screens_(screens) {
    setObjectName("outputToggle");
    // Settled before the signals are connected and before the first refresh(), since both
    // dereference screens_.
    if (!screens_) {
        ownScreens_ = std::make_unique<QScreenDirectory>();
        screens_ = ownScreens_.get();
    }
    setCheckable(true);
    setFont(Fonts::callout());
    setTint(Theme::onAirRed());
    setAccessibleName("Output Window");
    focusKeeper_ = new KeepsFocusAcrossRestyle(this, false);
    // The click's new value is not used: the model flips the setting, and the toggle follows it.
    connect(this, &QAbstractButton::clicked, this, [this] {
        actions_.toggleOutputWindow();
        refresh();
        // The button has already flipped its own check mark when the click arrives. If the setting
        // ends up unchanged, refresh() finds an equal state and returns early, so the mark is set
        // back here: unchecked, clicked to checked, still false in shown_, unchecked again.
        setChecked(shown_.checked);
    });
    const auto changed = [this](const auto&) { refresh(); };
    connections_.push_back(program_.program.connect(changed));
    connections_.push_back(settings_.showOutputWindow.connect(changed));
    connections_.push_back(settings_.outputDisplayID.connect(changed));
    connections_.push_back(screens_->connectChanged([this] { refresh(); }));
    refresh();
}

OutputToggleView::~OutputToggleView() = default;

void OutputToggleView::setPreviewOn(std::optional<bool> on) {
    previewOn_ = on;
    refresh();
}

void OutputToggleView::refresh() {
    OutputToggle in = OutputToggle::read(program_, settings_, *screens_);
    // The preview is laid over the facts just read, so later refreshes keep it until
    // setPreviewOn() is given none.
    in.previewOn = previewOn_;
    const OutputToggle::ViewState next = OutputToggle::derive(in);
    // everApplied_ lets the first state through even if it equals the default shown_.
    if (everApplied_ && next == shown_) return;
    everApplied_ = true;
    shown_ = next;
    setText(q(next.title));
    setSymbol(next.symbol);
    setChecked(next.checked);
    setProminent(glassStyleBranch(next.prominent) == ToolbarButtonStyle::borderedProminent);
    focusKeeper_->setProminent(next.prominent);
    applyInk();
    setToolTip(q(next.help));
    setAccessibleDescription(q(next.accessibleValue));
    updateGeometry();
}

void OutputToggleView::applyInk() {
    const QColor ink = toolbarInkColor(shown_.ink, colorSchemeOf(this));
    // Setting the colour sends a palette change of its own: only a changed colour is set.
    if (palette().color(QPalette::ButtonText) == ink) return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, ink);
    setPalette(palette);
}

void OutputToggleView::changeEvent(QEvent* event) {
    // The window's appearance changed: the label takes that appearance's colour.
    if (event->type() == QEvent::PaletteChange && everApplied_) applyInk();
    CapsuleButton::changeEvent(event);
}

}  // namespace velmorant
