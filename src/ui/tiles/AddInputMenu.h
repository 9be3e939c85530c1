#pragma once
// What the add tile's menu offers: the capture devices not yet in use grouped by family, NDI
// discovery, the media library's items and playlists that are not inputs yet, a YouTube link,
// an SRT feed and the device of input 1. `derive` works on plain values copied from the model;
// `fill` builds the Qt menu from them, and `perform` carries out a choice.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/Uuid.h"
#include "capture/CaptureDeviceInfo.h"
#include "media/MediaAsset.h"
#include "media/MediaPlaylist.h"
#include "program/SwitcherState.h"

class QMenu;

namespace velmorant {

class AppSettings;
class MediaModel;
class NDICaptureProvider;
class OperatorActions;
class SwitcherQueries;
struct MediaState;
struct SwitchingState;
struct WindowState;

namespace AddInputMenu {

struct AddDevice {
    CaptureDeviceInfo device;
    bool operator==(const AddDevice&) const = default;
};
struct AddMedia {
    Uuid sourceID;
    std::string name;
    bool operator==(const AddMedia&) const = default;
};
struct LookForNDI {
    bool operator==(const LookForNDI&) const = default;
};
struct YouTubeVideo {
    bool operator==(const YouTubeVideo&) const = default;
};
struct SRTInput {
    bool operator==(const SRTInput&) const = default;
};
struct SelectInputOne {
    bool operator==(const SelectInputOne&) const = default;
};
using Choice = std::variant<std::monostate, AddDevice, AddMedia, LookForNDI, YouTubeVideo, SRTInput, SelectInputOne>;

/// One line of the menu.
struct Entry {
    enum class Kind { section, text, item, submenu, separator };
    Kind kind = Kind::item;
    std::string title;
    bool enabled = true;
    std::string help;
    Choice choice;
    /// A submenu's items.
    std::vector<Entry> children;
    bool operator==(const Entry&) const = default;
};

struct Facts {
    /// The devices that can still be added, in the device list's order.
    std::vector<CaptureDeviceInfo> addable;
    /// NDI discovery is wanted (the setting, or the provider already looks).
    bool ndiDiscoveryOn = false;
    std::vector<SwitcherInputState> inputs;
    /// The media library, in its own order.
    std::vector<MediaAsset> assets;
    std::vector<MediaPlaylist> playlists;
    /// A YouTube download runs (whether it goes to the library or to an input).
    bool youTubeRunning = false;
};

/// "Blackmagic Design", "AJA", "USB capture and cameras", "Network", "NDI®", "SRT", "Mock".
std::string familyTitle(CaptureManufacturer family);
/// The media sources that already feed an input: "media:" and a UUID (any letter case),
/// whatever the device's family.
std::set<Uuid> usedMediaSources(const std::vector<SwitcherInputState>& inputs);
/// The "Media" section.
std::vector<Entry> mediaEntries(const std::vector<MediaAsset>& assets, const std::vector<MediaPlaylist>& playlists,
                                const std::vector<SwitcherInputState>& inputs);
/// The whole menu, top to bottom.
std::vector<Entry> derive(const Facts& facts);

/// The facts as the model has them now; `ndi` is the NDI provider, when there is one.
Facts facts(const SwitcherQueries& queries, const AppSettings& settings, const NDICaptureProvider* ndi,
            const SwitchingState& switching, const MediaModel& mediaModel, const MediaState& media);
/// Carries out a choice: an input added through the actions, NDI discovery started, or a sheet
/// asked for.
void perform(OperatorActions& actions, AppSettings& settings, NDICaptureProvider* ndi, WindowState& windows,
             const Choice& choice);
/// Replaces `menu`'s contents with the menu for `facts`; chosen items call `perform`.
void fill(QMenu& menu, const Facts& facts, const std::function<void(const Choice&)>& perform);
/// Replaces `menu`'s contents with `entries`; chosen items call `perform`.
void replace(QMenu& menu, const std::vector<Entry>& entries, const std::function<void(const Choice&)>& perform);
/// Builds Qt actions for `entries` into `menu`; chosen items call `perform`.
void build(QMenu& menu, const std::vector<Entry>& entries, const std::function<void(const Choice&)>& perform);

}  // namespace AddInputMenu
}  // namespace velmorant
