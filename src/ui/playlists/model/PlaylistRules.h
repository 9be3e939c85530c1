#pragma once
// The rules of the playlist panel, its item list, the playlist options and the item sheet: what
// each shows and what each writes, as pure functions over plain values copied from the model, so
// the widgets stay thin and the tables test the rules directly.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaPlaylist.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {

using AssetsByID = std::map<Uuid, MediaAsset>;

/// The transition kinds the playlist options offer.
enum class PlaylistTransitionChoice { cut, dissolve, fade };

namespace PlaylistTransition {

/// "cut", "dissolve", "fade".
std::string_view rawValue(PlaylistTransitionChoice choice);
std::optional<PlaylistTransitionChoice> fromRawValue(std::string_view raw);
/// "Cut", "Dissolve", "Fade".
std::string_view label(PlaylistTransitionChoice choice);
/// "Cut", "Dissolve 0.5 s", "Fade 1 s".
std::string title(const TransitionStyle& style);
PlaylistTransitionChoice choiceOf(const TransitionStyle& style);
/// Cut and Dissolve; Fade only while the stored transition is a fade.
std::vector<PlaylistTransitionChoice> entries(const TransitionStyle& stored);
/// The style a pick stores: the stored length when it is a timed one above 0, else 0.5 s.
TransitionStyle picked(PlaylistTransitionChoice choice, const TransitionStyle& stored);
/// The style a length step stores: the shown choice, the length held to 0.25…3 s (not a
/// number gives 0.25).
TransitionStyle stepped(const TransitionStyle& stored, double length);
/// "%g s" and "%g seconds".
std::string lengthLabel(double seconds);
std::string lengthSpoken(double seconds);

inline constexpr double minimumLength = 0.25;
inline constexpr double maximumLength = 3.0;
inline constexpr double lengthStep = 0.25;

}  // namespace PlaylistTransition

/// What the playlist options show for one playlist; empty when it is gone.
struct PlaylistSettingsState {
    bool present = false;
    std::string title;
    bool loopAll = false;
    bool autoAdvance = false;
    std::vector<PlaylistTransitionChoice> transitionEntries;
    PlaylistTransitionChoice transition = PlaylistTransitionChoice::cut;
    bool showsStepper = false;
    double length = 0;
    PlaylistEndAction endAction = PlaylistEndAction::holdLastFrame;
    bool endActionEnabled = true;
    /// "Hold last frame", "Go back to Delay".
    std::vector<std::string> endEntries;
    std::string caption;
    bool operator==(const PlaylistSettingsState&) const = default;

    static PlaylistSettingsState derive(const std::optional<MediaPlaylist>& playlist, ProgramSource normalSource);
};

/// The item sheet: what it loads from an item and what Apply writes.
namespace PlaylistItemSheetRules {

struct Fields {
    double duration = 10;
    double inPoint = 0;
    bool loop = false;
    std::string name;
    bool operator==(const Fields&) const = default;
};

struct Writes {
    /// For the item's play time (none clears it).
    std::optional<double> duration;
    bool loop = false;
    std::optional<double> inPoint;
    /// The asset's new name, when it is renamed.
    std::optional<std::string> rename;
    bool operator==(const Writes&) const = default;
};

inline constexpr double longestSeconds = 86'400;

bool isImage(const std::optional<MediaAsset>& asset);
Fields load(const PlaylistItem& item, const std::optional<MediaAsset>& asset);
Writes apply(const Fields& fields, const std::optional<MediaAsset>& asset);
/// The asset's name, or "Item".
std::string title(const std::optional<MediaAsset>& asset);
std::string footer(const std::optional<MediaAsset>& asset);
/// A number as typed in the current locale; text that does not read gives 0.
double parseSeconds(const std::string& text);

}  // namespace PlaylistItemSheetRules

/// The playlist panel's rules.
namespace PlaylistPanelRules {

/// The one by id, else the first Pre-Show, else the first; none in an empty document.
std::optional<MediaPlaylist> resolve(const std::vector<MediaPlaylist>& playlists, const std::optional<Uuid>& selected);
std::string_view kindIcon(std::optional<PlaylistKind> kind);
std::string_view captionSentence(PlaylistKind kind);
/// "0 items", "1 item · 0:05", "3 items · 1:02:05".
std::string summary(const MediaPlaylist& playlist, const AssetsByID& assets);
/// "Plays once · Cut · then back to Delay".
std::string settingsSummary(const MediaPlaylist& playlist, ProgramSource normalSource);
/// The caption sentence, a space, the settings summary and a full stop.
std::string description(const MediaPlaylist& playlist, ProgramSource normalSource);
/// Trimmed of white space and line breaks at both ends.
std::string trimmedName(const std::string& text);
/// The selection after deleting `deleted`: the Pre-Show playlist's id when the selection named
/// it, else the selection unchanged.
std::optional<Uuid> selectionAfterDelete(const std::optional<Uuid>& selected, const Uuid& deleted,
                                         const std::optional<Uuid>& preShowID);
/// The index the preview cues: the first playable one, else 0; none for an empty playlist.
std::optional<int> previewIndex(const MediaPlaylist& playlist, const AssetsByID& assets);
bool canPreview(const MediaPlaylist& playlist, const AssetsByID& assets);

}  // namespace PlaylistPanelRules

/// The item list's rules.
namespace PlaylistItemRules {

std::optional<MediaAsset> assetOf(const PlaylistItem& item, const AssetsByID& assets);
bool isMissing(const std::optional<MediaAsset>& asset);
/// "1:35", "Plays 0:30 of 1:35", "Holds 5 s", "1:02:00 · loops".
std::string itemDetail(const PlaylistItem& item, const std::optional<MediaAsset>& asset);
/// The asset's name, or "Removed from Media".
std::string rowName(const std::optional<MediaAsset>& asset);
/// "2, Opening Titles, Plays 0:30 of 1:35"; ", missing" at the end of a missing row.
std::string accessibleLabel(int index, const PlaylistItem& item, const std::optional<MediaAsset>& asset);
/// "On Air, Preview".
std::string accessibleValue(const std::vector<MediaCueTally>& tallies);
/// What a row tells assistive technologies that it does.
inline constexpr const char* rowHint = "Shows it in Preview. Take puts the playlist on Program from this item.";

/// The item bar's buttons.
struct BarState {
    std::optional<PlaylistItem> selected;
    int selectedIndex = 0;
    bool moveUp = false;
    bool moveDown = false;
    bool options = false;
    bool remove = false;
    /// "Add 3 Selected"; empty when the grid has no selection.
    std::string addSelected;
    bool operator==(const BarState&) const = default;
    static BarState derive(const MediaPlaylist& playlist, const std::optional<Uuid>& selectedItemID,
                           size_t gridSelectionCount);
};

/// Whether a click or a selection change cues the item: not when Preview already holds it.
bool needsCue(const std::optional<MediaTallyInputs::Cue>& cue, const PlaylistItem& item, const Uuid& playlistID,
              int index);

}  // namespace PlaylistItemRules

}  // namespace velmorant
