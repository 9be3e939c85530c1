/*
 * Turns a preview name into a freshly built widget over the live model and hands its ownership to
 * the caller. One entry point picks a builder by name, and each builder sets up its own layout and
 * size. An unknown name, an unknown Settings page or a missing playlist ends in a null pointer, so
 * the caller has to test the result. The keyboard reference and the Settings pages are built under
 * the opposite colour scheme.
 */
#include "snapshot/SnapshotSheetPreviews.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/WindowRegistry.h"
#include "control/DeckKeyMap.h"
#include "snapshot/SnapshotComposite.h"
#include "ui/alerts/KeyHelpSheet.h"
#include "ui/settingsviews/SettingsView.h"
#include "ui/mediaviews/AddFromYouTubeSheet.h"
#include "ui/playlists/PlaylistSettingsForm.h"
#include "ui/playlists/HoldingSlide.h"

namespace velmorant {

namespace {

std::unique_ptr<QWidget> youTubeSheet(AppState& state) {
    // Without an import job the sheet starts with an empty address.
    const auto& job = state.youTubeImport();
    auto sheet = std::make_unique<AddFromYouTubeSheet>(state, state, state.mediaModel, state, state, std::nullopt, false,
                                                       job ? job->url : std::string(), nullptr);
    // Rendered as a plain widget, not as a window of its own.
    sheet->setWindowFlags(Qt::Widget);
    sheet->setSnapshotActive(true);
    sheet->resize(sheet->sizeHint());
    return sheet;
}

std::unique_ptr<QWidget> playlistSettings(AppState& state) {
    auto playlist = state.holdingPlaylist();
    // The holding playlist wins when both exist; with neither, the function returns before any
    // widget is made.
    if (!playlist) playlist = state.preShowPlaylist();
    if (!playlist) return nullptr;
    auto frame = std::make_unique<QWidget>();
    // Only the width is fixed, so the form decides the height; the margins leave it 300 - 2 * 14 =
    // 272 points.
    frame->setFixedWidth(300);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(
        new PlaylistSettingsForm(state, state.mediaModel, state, state, state.settings(), playlist->id, frame.get()));
    return frame;
}

std::unique_ptr<QWidget> holdingRow(AppState& state) {
    auto row = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(row.get());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(new HoldingThumbnail(state, state.mediaModel, state, QSize(96, 54), row.get()), 0, Qt::AlignVCenter);
    layout->addWidget(new HoldingThumbnail(state, state.mediaModel, state, QSize(48, 27), row.get()), 0, Qt::AlignVCenter);
    const auto asset = state.holdingFirstAsset();
    auto* name = new QLabel(QString::fromStdString(asset ? asset->name : DebugSnapshot::noHoldingSlide), row.get());
    name->setObjectName("holdingName");
    layout->addWidget(name, 0, Qt::AlignVCenter);
    return row;
}

// The window registry builds a window's content before it dresses the window in the appearance,
// so the content is built here under the other appearance: a colour a view fixes while it is
// built, rather than taking it from where it is drawn, then shows in the render for what it is.
template <class Make>
auto builtBeforeDressing(Make make) {
    // Lightness runs from 0 to 255: a window colour of 0x1E1E1E has 30, counts as dark, and the
    // content is built under light. The result of `make` is complete before `other` is destroyed,
    // so the whole construction runs under the other scheme.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    const SnapshotComposite::ScopedAppearance other(dark ? ColorScheme::light : ColorScheme::dark);
    return make();
}

std::unique_ptr<QWidget> keyHelp() {
    auto sheet = builtBeforeDressing(
        [] { return std::make_unique<KeyHelpSheet>(KeyHelpSheet::group(DeckKeyMap::table())); });
    sheet->setWindowFlags(Qt::Widget);
    // The size its window opens at.
    const WindowRegistry::Scene* window = WindowRegistry::scene("keys");
    // `expandedTo` takes the larger value per dimension: a default of 400 x 600 with a minimum of
    // 500 x 300 gives 500 x 600.
    sheet->setFixedSize(window ? window->defaultSize.expandedTo(sheet->minimumSize()) : sheet->minimumSize());
    return sheet;
}

constexpr std::string_view settingsPrefix = "settings-";

std::unique_ptr<QWidget> settingsPage(std::string_view name, AppState& state) {
    // `name` must start with the prefix, as `substr` throws when the offset lies past the end.
    // "settings-programDelay" leaves "programDelay".
    const std::optional<SettingsSection> section = settingsSectionFromRaw(name.substr(settingsPrefix.size()));
    if (!section) return nullptr;
    // Selected before the view is built, so that it is constructed with this section already
    // chosen.
    SettingsView::select(state.settings(), *section);
    auto window = builtBeforeDressing([&] { return std::make_unique<SettingsView>(state); });
    window->setFixedSize(SettingsView::width, SettingsView::height);
    return window;
}

}  // namespace

std::unique_ptr<QWidget> DebugSnapshot::sheetPreview(std::string_view name, AppState& state) {
    if (name == "keys") return keyHelp();
    // "playlist-settings" does not start with the prefix, so it still reaches its own test below.
    if (name.starts_with(settingsPrefix)) return settingsPage(name, state);
    if (name == "youtube") return youTubeSheet(state);
    if (name == "playlist-settings") return playlistSettings(state);
    if (name == "holding") return holdingRow(state);
    return nullptr;
}

}  // namespace velmorant
