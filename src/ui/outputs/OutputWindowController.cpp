#include "ui/outputs/OutputWindowController.h"

#include "diagnostics/AppLog.h"
#include "ui/outputs/model/OutputDisplay.h"

namespace velmorant {

OutputWindowController::OutputWindowController(VideoFrameStore& store, ScreenDirectory& screens)
    : store_(store), screens_(screens) {
    screensChanged_ = screens_.connectChanged([this] { emitScreensChanged(); });
}

OutputWindowController::~OutputWindowController() {
    screensChanged_.disconnect();
    hide();
}

std::optional<std::string> OutputWindowController::windowDisplayID() const {
    return window_ ? windowDisplayID_ : std::nullopt;
}

bool OutputWindowController::isOnConnectedDisplay() const {
    const auto display = windowDisplayID();
    return display && screens_.display(*display).has_value();
}

std::vector<std::pair<std::string, std::string>> OutputWindowController::displayNames() const {
    std::vector<std::pair<std::string, std::string>> names;
    for (auto& display : screens_.displays()) names.emplace_back(display.id, display.name);
    return names;
}

bool OutputWindowController::show(const std::optional<std::string>& onDisplayID, bool mayUseMainDisplay) {
    hide();
    const auto display = chooseOutputDisplay(screens_.displays(), onDisplayID, mayUseMainDisplay);
    if (!display) return false;
    shownOn_ = display->name;
    FullScreenWindowPtr<ProgramOutputWindow> window(new ProgramOutputWindow(store_));
    window->setWindowTitle(QStringLiteral("Program"));
    Connection escape = window->connectEscape([this] {
        hide();
        emitDismiss();
    });
    if (!screens_.placeFullScreen(*window, *display)) return false;
    window->raise();
    window->activateWindow();
    window_ = std::move(window);
    escape_ = std::move(escape);
    windowDisplayID_ = display->id;
    AppLog::shared().notice(LogCategory::ui, [&] { return "Program output window on " + display->name; });
    return true;
}

void OutputWindowController::hide() {
    if (!window_) return;
    closeFullScreenWindow(*window_);
    escape_.disconnect();
    window_.reset();
    windowDisplayID_.reset();
}

}  // namespace velmorant
