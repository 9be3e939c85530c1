#include "ui/settingsviews/SettingsPageEnvironment.h"

#include <QFileDialog>
#include <QStringList>
#include <QTimer>

#include "app/AppState.h"
#include "devices/decklink/DLDiscoveryHub.h"
#include "media/MediaKind.h"

namespace velmorant {

namespace {

std::optional<std::filesystem::path> chooseMovieWithDialog(QWidget* parent) {
    // Movies only: the movie, QuickTime and MPEG-4 entries of the media table.
    QStringList filters;
    for (const ImportableType& type : importableTypes())
        if (type.name == "Movie" || type.name == "QuickTime movie" || type.name == "MPEG-4 movie")
            filters << QString::fromStdString(type.filter());
    const QString file = QFileDialog::getOpenFileName(parent, {}, {}, filters.join(QStringLiteral(";;")));
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

}  // namespace

SettingsPageEnvironment SettingsPageEnvironment::completed(SettingsPageEnvironment environment, AppState& state) {
    if (!environment.chooseMovie) environment.chooseMovie = chooseMovieWithDialog;
    if (!environment.deckLinkDriver)
        environment.deckLinkDriver = [] {
            const auto discovery = DLDeviceDiscovery::create();
            return DeckLinkDriverInfo{discovery->driverAvailable(), discovery->installedAPIVersion()};
        };
    if (!environment.after)
        environment.after = [](int milliseconds, std::function<void()> action) {
            QTimer::singleShot(milliseconds, std::move(action));
        };
    if (!environment.setSampleFile)
        environment.setSampleFile = [&state](const std::optional<std::filesystem::path>& file, const CaptureFormat& format) {
            if (state.mockProvider) state.mockProvider->setSampleFile(file, format);
        };
    return environment;
}

}  // namespace velmorant
