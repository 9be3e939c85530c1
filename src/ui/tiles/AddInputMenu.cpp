/*
 * Turns the state of the model into a menu of things that can be added as inputs, and carries out
 * what is chosen from it. `facts` copies what matters out of the model, `derive` turns that copy
 * into a list of plain entries, and `build` turns the entries into Qt actions. Each clickable
 * entry carries its `Choice`, which comes back through the callback when its action is triggered;
 * `perform` then acts on it. The entries can be compared with each other, so a caller can tell
 * whether a menu would read differently before it replaces the Qt actions.
 */
#include "ui/tiles/AddInputMenu.h"

#include <algorithm>

#include <QMenu>

#include "app/InputFamilies.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "app/WindowState.h"
#include "capture/CaptureDeviceInfo.h"
#include "control/OperatorActions.h"
#include "devices/ndi/NDICaptureProvider.h"
#include "program/MediaInputSource.h"
#include "settings/AppSettings.h"

namespace velmorant::AddInputMenu {

namespace {

Entry section(std::string title) { return {Entry::Kind::section, std::move(title)}; }
// The third value is `enabled`: a text line only informs and cannot be chosen.
Entry text(std::string title) { return {Entry::Kind::text, std::move(title), false}; }
Entry item(std::string title, Choice choice) {
    Entry entry{Entry::Kind::item, std::move(title)};
    entry.choice = std::move(choice);
    return entry;
}

}  // namespace

// The text below the switch serves a value that none of the cases names.
std::string familyTitle(CaptureManufacturer family) {
    switch (family) {
        case CaptureManufacturer::blackmagic: return "Blackmagic Design";
        case CaptureManufacturer::aja: return "AJA";
        case CaptureManufacturer::usb: return "USB capture and cameras";
        case CaptureManufacturer::network: return "Network";
        case CaptureManufacturer::ndi: return "NDI®";
        case CaptureManufacturer::srt: return "SRT";
        case CaptureManufacturer::mock: return "Mock";
    }
    return std::string(toString(family));
}

// A device ID that names no media source yields nothing and is skipped. Two inputs on the same
// source leave one entry in the set.
std::set<Uuid> usedMediaSources(const std::vector<SwitcherInputState>& inputs) {
    std::set<Uuid> used;
    for (const auto& input : inputs)
        if (auto source = mediaSourceID(input.deviceID)) used.insert(*source);
    return used;
}

std::vector<Entry> mediaEntries(const std::vector<MediaAsset>& assets, const std::vector<MediaPlaylist>& playlists,
                                const std::vector<SwitcherInputState>& inputs) {
    // Assets and playlists are tested against the same set, since an input may be fed by either.
    const std::set<Uuid> used = usedMediaSources(inputs);
    Entry offeredAssets{Entry::Kind::submenu, "Video or Still"};
    // Every kind of asset is offered here, sound files too: the input plays whatever it is.
    for (const auto& asset : assets)
        if (!asset.missing && !used.contains(asset.id)) offeredAssets.children.push_back(item(asset.name, AddMedia{asset.id, asset.name}));
    // A playlist without items is left out, as is one that already feeds an input.
    Entry offeredPlaylists{Entry::Kind::submenu, "Playlist"};
    for (const auto& playlist : playlists)
        if (!playlist.items.empty() && !used.contains(playlist.id))
            offeredPlaylists.children.push_back(item(playlist.name, AddMedia{playlist.id, playlist.name}));

    std::vector<Entry> entries{section("Media")};
    // The line of text appears only when both submenus would be empty. With one asset that is
    // missing and no playlists, it says that no other media can be added; with no assets at all it
    // points to the Media inspector.
    if (offeredAssets.children.empty() && offeredPlaylists.children.empty())
        entries.push_back(text(assets.empty() ? "No media yet: add some in the Media inspector (Ctrl+Shift+I)"
                                                    : "No other media can be added (already inputs, or missing)"));
    // An empty submenu is dropped, not shown disabled.
    if (!offeredAssets.children.empty()) entries.push_back(std::move(offeredAssets));
    if (!offeredPlaylists.children.empty()) entries.push_back(std::move(offeredPlaylists));
    return entries;
}

// The order of the pushes is the order of the menu: devices by family, NDI, media, YouTube, SRT,
// then input 1 after a separator.
std::vector<Entry> derive(const Facts& facts) {
    std::vector<Entry> entries;
    if (facts.addable.empty()) entries.push_back(text("No other devices found"));
    bool ndiListed = false;
    // The outer loop fixes the order of the families, the inner one keeps the order of `addable`
    // within each. A family without devices gets no header.
    for (CaptureManufacturer family : allCaptureManufacturers) {
        std::vector<Entry> devices;
        for (const auto& device : facts.addable)
            if (device.id.manufacturer == family) devices.push_back(item(device.name, AddDevice{device}));
        if (devices.empty()) continue;
        // Remembers that the NDI header is already in the list, so that the "found yet" line below
        // is added only when discovery runs and has brought no addable NDI device.
        ndiListed = ndiListed || family == CaptureManufacturer::ndi;
        entries.push_back(section(familyTitle(family)));
        entries.insert(entries.end(), devices.begin(), devices.end());
    }
    if (!facts.ndiDiscoveryOn) {
        entries.push_back(section(familyTitle(CaptureManufacturer::ndi)));
        entries.push_back(item("Look for NDI Sources", LookForNDI{}));
    } else if (!ndiListed) {
        entries.push_back(section(familyTitle(CaptureManufacturer::ndi)));
        entries.push_back(text("No NDI sources found yet"));
    }
    for (auto& entry : mediaEntries(facts.assets, facts.playlists, facts.inputs)) entries.push_back(std::move(entry));
    entries.push_back(section("YouTube"));
    Entry youTube = item("YouTube Video…", YouTubeVideo{});
    // Stays in the menu but greyed out while a download runs.
    youTube.enabled = !facts.youTubeRunning;
    entries.push_back(std::move(youTube));
    entries.push_back(section("SRT"));
    Entry srt = item("SRT Input…", SRTInput{});
    srt.help = "SRT Input. Picture and sound from a remote encoder (a phone, OBS, a hardware encoder) over SRT.";
    entries.push_back(std::move(srt));
    entries.push_back({Entry::Kind::separator});
    entries.push_back(item("Select Input 1…", SelectInputOne{}));
    return entries;
}

// Takes copies, so the result does not follow later changes of the model; call it again for a
// fresh menu.
Facts facts(const SwitcherQueries& queries, const AppSettings& settings, const NDICaptureProvider* ndi,
            const SwitchingState& switching, const MediaModel& mediaModel, const MediaState& media) {
    Facts facts;
    facts.addable = queries.switcherAddableDevices();
    // `ndi` may be null, and then the setting alone decides. Either source is enough to count
    // discovery as on.
    facts.ndiDiscoveryOn = settings.ndiDiscovery() || (ndi && ndi->isDiscoveryWanted());
    facts.inputs = switching.switcher().inputs;
    const MediaDocument& library = mediaModel.mediaDocument();
    facts.assets = library.assets;
    facts.playlists = library.playlists;
    facts.youTubeRunning = media.youTubeImport() && media.youTubeImport()->isRunning();
    return facts;
}

// An empty choice (`std::monostate`) matches no branch and does nothing.
void perform(OperatorActions& actions, AppSettings& settings, NDICaptureProvider* ndi, WindowState& windows,
             const Choice& choice) {
    if (auto* device = std::get_if<AddDevice>(&choice)) {
        actions.addSwitcherInput(device->device);
    } else if (auto* media = std::get_if<AddMedia>(&choice)) {
        actions.addSwitcherMediaInput(media->sourceID, media->name);
    } else if (std::holds_alternative<LookForNDI>(choice)) {
        // The setting is turned on even without a provider; with one, discovery also starts right
        // away.
        settings.ndiDiscovery.set(true);
        if (ndi) ndi->beginDiscovery();
    } else if (std::holds_alternative<YouTubeVideo>(choice)) {
        // The prefill is cleared before the sheet is asked for, so the sheet does not open with a
        // link left from an earlier request.
        windows.youTubeInputPrefill.set(std::nullopt);
        windows.isYouTubeInputSheetPresented.set(true);
    } else if (std::holds_alternative<SRTInput>(choice)) {
        SRTInputSheetRequest request;
        // A fresh ID makes each request a different value from the one before, even when all else
        // in it is equal.
        request.id = Uuid::random();
        request.addToSwitcher = true;
        windows.srtInputSheet.set(request);
    } else if (std::holds_alternative<SelectInputOne>(choice)) {
        windows.isDeviceSheetPresented.set(true);
    }
}

// Appends to `menu` and does not clear it, which lets it call itself to fill each submenu. Use
// `replace` for a menu that already has contents.
void build(QMenu& menu, const std::vector<Entry>& entries, const std::function<void(const Choice&)>& perform) {
    for (const auto& entry : entries) {
        const QString title = QString::fromStdString(entry.title);
        switch (entry.kind) {
            case Entry::Kind::separator: menu.addSeparator(); break;
            case Entry::Kind::section: {
                // A header line rather than QMenu::addSection, whose title only some styles draw.
                if (!menu.isEmpty()) menu.addSeparator();
                QAction* header = menu.addAction(title);
                header->setEnabled(false);
                // The data tags this action as a header; plain text lines carry "text" instead,
                // since both are disabled actions and would otherwise look alike to code that
                // walks the menu.
                header->setData("section");
                QFont font = header->font();
                font.setBold(true);
                header->setFont(font);
                break;
            }
            case Entry::Kind::text: {
                QAction* line = menu.addAction(title);
                line->setEnabled(false);
                line->setData("text");
                break;
            }
            // `addMenu` makes the submenu a child of `menu`, which is where `replace` later finds
            // it.
            case Entry::Kind::submenu: build(*menu.addMenu(title), entry.children, perform); break;
            case Entry::Kind::item: {
                QAction* action = menu.addAction(title);
                action->setEnabled(entry.enabled);
                if (!entry.help.empty()) action->setToolTip(QString::fromStdString(entry.help));
                // The callback and the choice are copied into the connection, so `entries` may be
                // gone by the time the item is clicked. With `menu` as context, the connection
                // ends when the menu is destroyed.
                QObject::connect(action, &QAction::triggered, &menu, [perform, choice = entry.choice] { perform(choice); });
                break;
            }
        }
    }
    // QMenu does not show the tooltips of its actions unless told to, and the help texts would
    // stay hidden.
    if (!menu.actions().isEmpty()) menu.setToolTipsVisible(true);
}

// The old submenus are deleted later, from the event loop, and not at once: the menu may be open
// while this runs, and one of them may be handling an event.
void replace(QMenu& menu, const std::vector<Entry>& entries, const std::function<void(const Choice&)>& perform) {
    menu.clear();
    // The submenus of the last showing belong to the menu, not to its actions.
    for (QMenu* old : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
    build(menu, entries, perform);
}

void fill(QMenu& menu, const Facts& facts, const std::function<void(const Choice&)>& perform) {
    replace(menu, derive(facts), perform);
}

}  // namespace velmorant::AddInputMenu
