#pragma once
// How start-up joins the software-update controller to the model: the busy test that holds
// updates back during a show, the alert for an update held back, and the updater this build
// uses, with the installed version and the feed address.
#include <memory>
#include <optional>
#include <string>

#include "app/ReleaseNote.h"
#include "app/UpdateController.h"

class QMessageBox;

namespace velmorant {

class AppState;
class DefaultsStore;
class MainExecutor;
class MainScheduler;

/// The installed version as the build set it, and its build number (empty when none was set).
std::string installedShortVersion();
std::string installedBuildVersion();

/// The feed address: the text setting "SUFeedURL", else the one the build was given (empty
/// unless the build set one).
std::string updateFeedURL(const DefaultsStore& defaults);
static constexpr std::string_view updateFeedKey = "SUFeedURL";

/// True while the show runs: capture is active, the main stream is not offline, any stream is
/// active, the Program media player plays, or Program is on air.
bool showHoldsUpdates(const AppState& state);

/// Remembers a held-back update in the model and tells the operator, quietly.
void announceDeferredUpdate(AppState& state, const std::string& version);

/// A controller over `backend`, whose busy test and deferral callback reach `state` while it lives.
std::shared_ptr<UpdateController> makeUpdateController(const std::shared_ptr<AppState>& state,
                                                       std::shared_ptr<UpdaterBackend> backend);

/// The box that shows an update the feed offers. The feed is outside input: its version and
/// notes are shown as written, never as rich text with links that open on a click.
std::unique_ptr<QMessageBox> makeUpdateNotice(const ReleaseNote& update);

/// The updater of this platform, reading the feed of `defaults`; updates are shown in a
/// message box.
std::shared_ptr<UpdaterBackend> makeFeedUpdater(const DefaultsStore& defaults, MainScheduler& scheduler,
                                                MainExecutor& mainExecutor);

}  // namespace velmorant
