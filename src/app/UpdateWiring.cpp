/*
 * Joins the update controller to the application model and builds the updater and the message box
 * it presents. The controller calls back into the model through two functions: one asks whether a
 * show is running, the other records and announces a version held back. The installed version and
 * the default feed address are fixed at compile time, while the settings can replace the feed
 * address.
 */
#include "app/UpdateWiring.h"

#include <QLabel>
#include <QMessageBox>

#include "app/AppState.h"
#include "app/FeedUpdaterBackend.h"
#include "app/UpdateController.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"
#include "settings/DefaultsStore.h"

#ifndef VELMORANT_SHORT_VERSION
// These fallbacks let the file compile when the build defines none of the three values.
#define VELMORANT_SHORT_VERSION ""
#endif
#ifndef VELMORANT_BUILD_VERSION
#define VELMORANT_BUILD_VERSION ""
#endif
#ifndef VELMORANT_UPDATE_FEED_URL
#define VELMORANT_UPDATE_FEED_URL ""
#endif

namespace velmorant {

std::string installedShortVersion() { return VELMORANT_SHORT_VERSION; }
std::string installedBuildVersion() { return VELMORANT_BUILD_VERSION; }

std::string updateFeedURL(const DefaultsStore& defaults) {
    // A stored value that is not text is passed over, and the address from the build is used.
    if (auto value = defaults.object(updateFeedKey); value && value->is_string()) return value->get<std::string>();
    return VELMORANT_UPDATE_FEED_URL;
}

bool showHoldsUpdates(const AppState& state) {
    // Each kind other than offline holds updates back, so a kind added to StreamState later will
    // do so too unless it is excluded here.
    return state.engine().captureState.isActive() || state.stream().state.kind != StreamState::Kind::offline ||
           state.anyStreamActive() || state.media().player.isPlaying || state.programIsOnAir();
}

void announceDeferredUpdate(AppState& state, const std::string& version) {
    // This copy is separate from the controller's own deferredVersion(), which is reset when the
    // update session ends.
    state.deferredUpdateVersion.set(version);
    state.alertsModel.append(OperatorAlert::make(
        OperatorAlert::Severity::info, "Velmorant Vazaro " + version + " is available",
        "It will be offered after the show. Help \u203a Check for Updates\u2026 shows it now."));
}

std::shared_ptr<UpdateController> makeUpdateController(const std::shared_ptr<AppState>& state,
                                                       std::shared_ptr<UpdaterBackend> backend) {
    // UpdateState holds the controller by shared pointer, so a strong capture here could keep
    // model and controller alive through each other.
    std::weak_ptr<AppState> weakState = state;
    return std::make_shared<UpdateController>(
        std::move(backend),
        [weakState] {
            auto model = weakState.lock();
            // Once the model is gone the test answers false, and background checks are no longer
            // refused.
            return model && showHoldsUpdates(*model);
        },
        [weakState](const std::string& version) {
            if (auto model = weakState.lock()) announceDeferredUpdate(*model, version);
        });
}

std::unique_ptr<QMessageBox> makeUpdateNotice(const ReleaseNote& update) {
    std::string notes;
    for (const auto& line : update.notes) notes += "\u2022 " + line + "\n";
    auto box = std::make_unique<QMessageBox>();
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString("Velmorant Vazaro " + update.version + " is available"));
    // Setting this text creates the informative label, so it must come before the loop, which
    // reaches only labels that already exist.
    box->setInformativeText(QString::fromStdString(notes));
    // The box makes its informative label with links that open on a click and takes markup as
    // rich text; a feed's notes get neither.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        // This replaces the whole set of flags: links stop reacting to mouse and keyboard, while
        // the text can still be selected for copying.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return box;
}

std::shared_ptr<UpdaterBackend> makeFeedUpdater(const DefaultsStore& defaults, MainScheduler& scheduler,
                                                MainExecutor& mainExecutor) {
    FeedUpdaterBackend::Environment environment;
    environment.feedURL = updateFeedURL(defaults);
    environment.installedVersion = installedShortVersion();
    // Only addresses are passed on, so the scheduler and the executor stay owned by the caller and
    // must live as long as the updater uses them.
    environment.scheduler = &scheduler;
    environment.mainExecutor = &mainExecutor;
    // exec() runs a nested event loop until the box is closed, so other main-thread work can
    // happen before it returns. The box is destroyed right after.
    environment.present = [](const ReleaseNote& update) { makeUpdateNotice(update)->exec(); };
    return std::make_shared<FeedUpdaterBackend>(std::move(environment));
}

}  // namespace velmorant
