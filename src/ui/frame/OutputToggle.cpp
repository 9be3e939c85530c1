#include "ui/frame/OutputToggle.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/KeepsFocusAcrossRestyle.h"
#include "ui/kit/model/Theme.h"
#include "ui/outputs/QScreenDirectory.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {
}  // namespace

OutputToggle::ViewState OutputToggle::derive(const OutputToggle& in) {
    ViewState view;
    const bool showing = in.previewOn.value_or(in.showing);
    const bool wanted = in.previewOn.value_or(in.wanted);
    view.checked = wanted;
    const std::string display = OutputDisplayName::current(in.outputDisplayID, in.displays);
    const std::string keys = shortcutText("Ctrl+Shift+F");
    // Showing wins over wanted: a window on screen is on, whatever the setting says.
    if (showing) {
        view.condition = Condition::showing;
        view.title = "Output On";
        view.symbol = "display";
        view.prominent = true;
        view.help = "Hide Output Window (" + keys + "). People in the room stop seeing Program.";
        view.accessibleValue = "On";
    } else if (wanted) {
        view.condition = Condition::waiting;
        view.title = "Output Waiting";
        view.symbol = "display.trianglebadge.exclamationmark";
        view.ink = ToolbarInk::caution;
        view.help = "The Output Window is on, but " + display +
                    " is not connected: it appears when the display returns. Click to turn it off.";
        view.accessibleValue = "Waiting for its display";
    } else {
        view.title = "Output";
        view.symbol = "display";
        view.help = "Show Output Window (" + keys + "). Shows Program full screen on " + display +
                    "; people in the room become viewers.";
        view.accessibleValue = "Off";
    }
    return view;
}

OutputToggle OutputToggle::read(const ProgramState& program, const AppSettings& settings,
                                const ScreenDirectory& screens) {
    OutputToggle in;
    in.showing = program.program().outputWindowShowing;
    in.wanted = settings.showOutputWindow();
    in.outputDisplayID = settings.outputDisplayID();
    for (const DisplayInfo& display : screens.displays()) in.displays.emplace_back(display.id, display.name);
    return in;
}

OutputToggleView::OutputToggleView(AppState& state, ScreenDirectory* screens, QWidget* parent)
    : CapsuleButton({}, parent), state_(state), screens_(screens) {
    setObjectName("outputToggle");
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
        state_.toggleOutputWindow();
        refresh();
        setChecked(shown_.checked);
    });
    const auto changed = [this](const auto&) { refresh(); };
    connections_.push_back(state_.program.connect(changed));
    connections_.push_back(state_.settings().showOutputWindow.connect(changed));
    connections_.push_back(state_.settings().outputDisplayID.connect(changed));
    connections_.push_back(screens_->connectChanged([this] { refresh(); }));
    refresh();
}

OutputToggleView::~OutputToggleView() = default;

void OutputToggleView::setPreviewOn(std::optional<bool> on) {
    previewOn_ = on;
    refresh();
}

void OutputToggleView::refresh() {
    OutputToggle in = OutputToggle::read(state_, state_.settings(), *screens_);
    in.previewOn = previewOn_;
    const OutputToggle::ViewState next = OutputToggle::derive(in);
    if (everApplied_ && next == shown_) return;
    everApplied_ = true;
    shown_ = next;
    setText(q(next.title));
    setSymbol(next.symbol);
    setChecked(next.checked);
    setProminent(glassStyleBranch(next.prominent) == ToolbarButtonStyle::borderedProminent);
    focusKeeper_->setProminent(next.prominent);
    QPalette ink = palette();
    ink.setColor(QPalette::ButtonText, toolbarInkColor(next.ink, colorSchemeOf(this)));
    setPalette(ink);
    setToolTip(q(next.help));
    setAccessibleDescription(q(next.accessibleValue));
    updateGeometry();
}

}  // namespace velmorant
