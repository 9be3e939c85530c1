/*
 * Supplies the real dialogs, driver queries, timer and displays behind the settings pages. Both
 * completed() overloads test each member for emptiness, so whatever the caller has set stays and
 * only the gaps are filled. The overload that takes the mock provider fills the sample-file member
 * first and then hands over to the other one for the rest.
 */
#include "ui/settingsviews/SettingsPageEnvironment.h"

#include <QFileDialog>
#include <QStringList>
#include <QTimer>

#include "capture/MockCaptureProvider.h"
#include "devices/decklink/DLDiscoveryHub.h"
#include "devices/decklink/DeckLinkPlayout.h"
#include "media/MediaKind.h"
#include "ui/kit/model/FileManager.h"
#include "ui/kit/FolderPicker.h"
#include "ui/outputs/QScreenDirectory.h"

namespace velmorant {

namespace {

std::optional<std::filesystem::path> chooseMovieWithDialog(QWidget* parent) {
    // Movies only: the movie, QuickTime and MPEG-4 entries of the media table.
    QStringList filters;
    // Entries are matched by their exact name, so renaming one in the media table drops its filter
    // from the dialog.
    for (const ImportableType& type : importableTypes())
        if (type.name == "Movie" || type.name == "QuickTime movie" || type.name == "MPEG-4 movie")
            filters << QString::fromStdString(type.filter());
    const QString file = QFileDialog::getOpenFileName(parent, {}, {}, filters.join(QStringLiteral(";;")));
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

/// The playout cards of the process's driver, found on the first query.
DeckLinkOutputBackend& playoutCards() {
    // Built once even if first calls come from several threads at a time, which matters because
    // outputModes is called off the main thread.
    static DeckLinkOutputBackend backend;
    return backend;
}

}  // namespace

SettingsPageEnvironment SettingsPageEnvironment::completed(SettingsPageEnvironment environment,
                                                           const std::shared_ptr<MockCaptureProvider>& mockProvider) {
    if (!environment.setSampleFile)
        environment.setSampleFile = [&mockProvider](const std::optional<std::filesystem::path>& file,
                                                    const CaptureFormat& format) {
            if (mockProvider) mockProvider->setSampleFile(file, format);
        };
    return completed(std::move(environment));
}

SettingsPageEnvironment SettingsPageEnvironment::completed(SettingsPageEnvironment environment) {
    if (!environment.chooseMovie) environment.chooseMovie = chooseMovieWithDialog;
    if (!environment.deckLinkDriver)
        environment.deckLinkDriver = [] {
            const auto discovery = DLDeviceDiscovery::create();
            return DeckLinkDriverInfo{discovery->driverAvailable(), discovery->installedAPIVersion()};
        };
    if (!environment.after)
        environment.after = [](int milliseconds, std::function<void()> action) {
            // Without a context object the timer fires in the calling thread's event loop, so
            // `after` has to be called on the main thread. The action also runs when its requester
            // is already gone.
            QTimer::singleShot(milliseconds, std::move(action));
        };
    if (!environment.outputModes)
        environment.outputModes = [](const std::string& deviceID, HardwareOutputConnection connection) {
            return playoutCards().modes(deviceID, connection);
        };
    if (!environment.screens) environment.screens = std::make_shared<QScreenDirectory>();
    if (!environment.chooseFolder)
        environment.chooseFolder = [](const std::filesystem::path& startingAt, QWidget* parent) {
            return FolderPicker::chooseDirectory(startingAt, parent);
        };
    if (!environment.openFolder)
        environment.openFolder = [](const std::filesystem::path& folder) {
            FileManager::open(QString::fromStdString(folder.string()));
        };
    return environment;
}

}  // namespace velmorant
