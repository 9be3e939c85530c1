/*
 * Turns playlists, their items and their media assets into the texts, button states and stored
 * values of the playlist panel, its options, its item list and the item sheet. The functions keep
 * no state and change none of their arguments: a caller passes plain values in and gets a new
 * value back. An edit goes through two of them: the sheet's load fills Fields, apply turns the
 * edited Fields into Writes, and it is left to the caller to store those. The transition helpers
 * work the same way, with picked and stepped returning the style to store. Longer texts are built
 * from the shorter ones, so a panel description and a settings summary share their wording.
 */
#include "ui/playlists/model/PlaylistRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QLocale>
#include <QString>

#include "format/NumberText.h"
#include "format/UIFormat.h"
#include "program/ProgramSourceName.h"
#include "ui/mediaviews/model/MediaCellTexts.h"
#include "ui/mediaviews/model/MediaPoolFormat.h"

namespace velmorant {

namespace {

std::string printedG(double value) { return UIFormat::general(value); }

// Tests single bytes against ASCII blanks, so the bytes of a multi-byte UTF-8 character are never
// cut. Line breaks count as blank only when asked for.
bool isBlank(char c, bool lineBreaks) {
    return c == ' ' || c == '\t' || (lineBreaks && (c == '\n' || c == '\r' || c == '\v' || c == '\f'));
}

// Closes a half-open range in from both ends: " a b " ends with first 1 and last 4 and gives "a
// b". In a text of blanks alone the two meet and the result is empty.
std::string trimmed(const std::string& text, bool lineBreaks) {
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first], lineBreaks)) ++first;
    while (last > first && isBlank(text[last - 1], lineBreaks)) --last;
    return text.substr(first, last - first);
}

}  // namespace

namespace PlaylistTransition {

std::string_view rawValue(PlaylistTransitionChoice choice) {
    switch (choice) {
    case PlaylistTransitionChoice::cut: return "cut";
    case PlaylistTransitionChoice::dissolve: return "dissolve";
    case PlaylistTransitionChoice::fade: return "fade";
    }
    // Reached only by a value outside the enumerators, which then reads as a cut; the other
    // switches over the choice end the same way.
    return "cut";
}

// Searches through rawValue rather than a second table, so the two directions cannot drift apart.
// The match is exact: "Cut" with a capital gives none.
std::optional<PlaylistTransitionChoice> fromRawValue(std::string_view raw) {
    for (auto choice : {PlaylistTransitionChoice::cut, PlaylistTransitionChoice::dissolve, PlaylistTransitionChoice::fade})
        if (rawValue(choice) == raw) return choice;
    return std::nullopt;
}

std::string_view label(PlaylistTransitionChoice choice) {
    switch (choice) {
    case PlaylistTransitionChoice::cut: return "Cut";
    case PlaylistTransitionChoice::dissolve: return "Dissolve";
    case PlaylistTransitionChoice::fade: return "Fade";
    }
    return "Cut";
}

PlaylistTransitionChoice choiceOf(const TransitionStyle& style) {
    switch (style.kind) {
    case TransitionStyle::Kind::cut: return PlaylistTransitionChoice::cut;
    case TransitionStyle::Kind::dissolve: return PlaylistTransitionChoice::dissolve;
    case TransitionStyle::Kind::fade: return PlaylistTransitionChoice::fade;
    }
    return PlaylistTransitionChoice::cut;
}

std::string title(const TransitionStyle& style) {
    const auto choice = choiceOf(style);
    // A cut has no length to show, so its seconds are not read.
    if (choice == PlaylistTransitionChoice::cut) return "Cut";
    return std::string(label(choice)) + " " + lengthLabel(style.seconds);
}

std::vector<PlaylistTransitionChoice> entries(const TransitionStyle& stored) {
    std::vector<PlaylistTransitionChoice> result{PlaylistTransitionChoice::cut, PlaylistTransitionChoice::dissolve};
    // A stored fade has to stay in the list, or the options would have no entry for the transition
    // in use. Once another one is stored, Fade is no longer offered.
    if (stored.kind == TransitionStyle::Kind::fade) result.push_back(PlaylistTransitionChoice::fade);
    return result;
}

TransitionStyle picked(PlaylistTransitionChoice choice, const TransitionStyle& stored) {
    // A NaN fails the comparison with 0 and an infinite length fails isfinite, so both fall back
    // to 0.5 as a cut does. The length is not held to the step range here: going from a 5 s fade
    // to a dissolve keeps 5 s.
    const double length = stored.isTimed() && stored.seconds > 0 && std::isfinite(stored.seconds) ? stored.seconds : 0.5;
    switch (choice) {
    case PlaylistTransitionChoice::cut: return TransitionStyle::cut();
    case PlaylistTransitionChoice::dissolve: return TransitionStyle::dissolve(length);
    case PlaylistTransitionChoice::fade: return TransitionStyle::fade(length);
    }
    return TransitionStyle::cut();
}

TransitionStyle stepped(const TransitionStyle& stored, double length) {
    // NaN is tested first because its comparisons are all false and it would pass through max and
    // min unchanged. Otherwise 0.1 becomes 0.25 and 3.25 becomes 3.
    const double held = std::isnan(length) ? minimumLength : std::min(std::max(length, minimumLength), maximumLength);
    switch (choiceOf(stored)) {
    // Stepping never turns a cut into a timed transition, whatever the length.
    case PlaylistTransitionChoice::cut: return TransitionStyle::cut();
    case PlaylistTransitionChoice::dissolve: return TransitionStyle::dissolve(held);
    case PlaylistTransitionChoice::fade: return TransitionStyle::fade(held);
    }
    return TransitionStyle::cut();
}

std::string lengthLabel(double seconds) { return printedG(seconds) + " s"; }
std::string lengthSpoken(double seconds) { return printedG(seconds) + " seconds"; }

}  // namespace PlaylistTransition

PlaylistSettingsState PlaylistSettingsState::derive(const std::optional<MediaPlaylist>& playlist,
                                                    ProgramSource normalSource) {
    PlaylistSettingsState state;
    // Without a playlist the defaults stand, with present false, so a caller tests present before
    // it shows the rest.
    if (!playlist) return state;
    const std::string word = programSourceName(normalSource);
    state.present = true;
    state.title = playlist->name + " Settings";
    state.loopAll = playlist->loopAll;
    state.autoAdvance = playlist->autoAdvance;
    // The entries and the selected choice come from the same stored style, so the selected one is
    // always among the entries.
    state.transitionEntries = PlaylistTransition::entries(playlist->transition);
    state.transition = PlaylistTransition::choiceOf(playlist->transition);
    state.showsStepper = state.transition != PlaylistTransitionChoice::cut;
    state.length = playlist->transition.isTimed() ? playlist->transition.seconds : 0;
    state.endAction = playlist->endAction;
    // Looping only disables the end action; the stored one is still shown and applies again when
    // Loop is turned off.
    state.endActionEnabled = !playlist->loopAll;
    state.endEntries = {"Hold last frame", "Go back to " + word};
    state.caption = playlist->loopAll
                        ? "A looping playlist never ends; At the end applies when Loop is off."
                        : "Transition is used into each item and, with Go back, back to " + word + ".";
    return state;
}

namespace PlaylistItemSheetRules {

bool isImage(const std::optional<MediaAsset>& asset) { return asset && asset->kind == MediaKind::image; }

Fields load(const PlaylistItem& item, const std::optional<MediaAsset>& asset) {
    Fields fields;
    // An override wins even over an image's own duration. Without one an image loads its asset's
    // duration, say 10, while a video or a removed asset loads 0, which the sheet treats as
    // playing to the end.
    fields.duration = item.durationOverride ? *item.durationOverride : isImage(asset) ? asset->duration : 0;
    fields.inPoint = item.inPoint.value_or(0);
    fields.loop = item.loop;
    fields.name = asset ? asset->name : std::string();
    return fields;
}

Writes apply(const Fields& fields, const std::optional<MediaAsset>& asset) {
    Writes writes;
    // Zero, negative and non-finite durations leave the write empty, which clears the item's play
    // time. A longer one is cut to a day: 90000 becomes 86400.
    if (fields.duration > 0 && std::isfinite(fields.duration)) writes.duration = std::min(fields.duration, longestSeconds);
    writes.loop = fields.loop;
    // A start that is not finite could not be stored in the library file; one for an asset that
    // is gone has no length to hold it to, so it is held to the longest play time instead.
    if (!isImage(asset) && fields.inPoint > 0 && std::isfinite(fields.inPoint)) {
        // Leaves at least 0.1 s to play: in a 10 s file a start of 12 becomes 9.9. A file shorter
        // than 0.1 s would give a negative limit, so that is raised to 0.
        writes.inPoint = asset ? std::min(fields.inPoint, std::max(0.0, asset->duration - 0.1))
                               : std::min(fields.inPoint, longestSeconds);
    }
    // The asset itself is renamed, not the item, so there must be an asset. A name of only spaces
    // and tabs, or one equal to the present name, leaves rename empty.
    if (asset && !trimmed(fields.name, false).empty() && fields.name != asset->name) writes.rename = fields.name;
    return writes;
}

std::string title(const std::optional<MediaAsset>& asset) { return asset ? asset->name : "Item"; }

std::string footer(const std::optional<MediaAsset>& asset) {
    if (isImage(asset)) return "How long the image stays on Program before the next item.";
    std::string text = "Play for 0 plays to the end of the file";
    if (asset) text += " (" + MediaPoolFormat::clock(asset->duration) + ")";
    return text + ". Start at and Play for are this item's In and Out.";
}

// Reads with Qt's default locale, so the decimal sign follows it: "1,5" is 1.5 under a German one.
// The 0 for unreadable text is the value apply takes as no play time and no start.
double parseSeconds(const std::string& text) {
    bool ok = false;
    const double value = QLocale().toDouble(QString::fromStdString(text).trimmed(), &ok);
    return ok ? value : 0;
}

}  // namespace PlaylistItemSheetRules

namespace PlaylistPanelRules {

// Returns a copy, so later changes to the list do not reach it. A selected id that is no longer in
// the list falls through to the same defaults as no selection.
std::optional<MediaPlaylist> resolve(const std::vector<MediaPlaylist>& playlists, const std::optional<Uuid>& selected) {
    if (selected) {
        for (const auto& playlist : playlists)
            if (playlist.id == *selected) return playlist;
    }
    for (const auto& playlist : playlists)
        if (playlist.kind == PlaylistKind::preShow) return playlist;
    if (!playlists.empty()) return playlists.front();
    return std::nullopt;
}

std::string_view kindIcon(std::optional<PlaylistKind> kind) {
    // No kind gets the same icon as a custom playlist.
    if (!kind) return "list.bullet";
    switch (*kind) {
    case PlaylistKind::preShow: return "play.square.stack";
    case PlaylistKind::postShow: return "flag.checkered";
    case PlaylistKind::holding: return "hourglass";
    case PlaylistKind::custom: return "list.bullet";
    }
    return "list.bullet";
}

std::string_view captionSentence(PlaylistKind kind) {
    switch (kind) {
    case PlaylistKind::preShow: return "Plays before the show: Play Pre-Show (Ctrl+Shift+P).";
    case PlaylistKind::postShow:
        return "Plays after the show: Play Post-Show, or when the stream ends if Settings turns that on.";
    case PlaylistKind::holding: return "Viewers see this while the delay builds. Item 1 is the holding slide.";
    case PlaylistKind::custom: return "Preview Playlist, then Take (T) to play it on Program.";
    }
    return "";
}

std::string summary(const MediaPlaylist& playlist, const AssetsByID& assets) {
    const size_t count = playlist.items.size();
    std::string text = count == 1 ? "1 item" : std::to_string(count) + " items";
    // An empty playlist has no running time worth showing, so the text stops at "0 items".
    if (count == 0) return text;
    return text + " · " + MediaPoolFormat::clock(playlist.totalDuration(assets));
}

std::string settingsSummary(const MediaPlaylist& playlist, ProgramSource normalSource) {
    std::string text = playlist.loopAll ? "Loops" : "Plays once";
    if (playlist.autoAdvance) text += " · auto-advance";
    text += " · " + PlaylistTransition::title(playlist.transition);
    // The end action is named only for a playlist that can end. A looping one with auto-advance
    // and a cut reads "Loops · auto-advance · Cut".
    if (!playlist.loopAll) {
        text += playlist.endAction == PlaylistEndAction::backToDelay
                    ? " · then back to " + programSourceName(normalSource)
                    : std::string(" · then holds the last frame");
    }
    return text;
}

std::string description(const MediaPlaylist& playlist, ProgramSource normalSource) {
    return std::string(captionSentence(playlist.kind)) + " " + settingsSummary(playlist, normalSource) + ".";
}

// Line breaks count as blank here, unlike in the item sheet's test for an empty name.
std::string trimmedName(const std::string& text) { return trimmed(text, true); }

std::optional<Uuid> selectionAfterDelete(const std::optional<Uuid>& selected, const Uuid& deleted,
                                         const std::optional<Uuid>& preShowID) {
    // An empty selection never equals an id, so it stays empty. When the deleted playlist was
    // selected and there is no Pre-Show id to go to, the selection becomes empty.
    if (selected == deleted) return preShowID;
    return selected;
}

std::optional<int> previewIndex(const MediaPlaylist& playlist, const AssetsByID& assets) {
    if (playlist.items.empty()) return std::nullopt;
    // Falls back to the first item when none is playable, so an index here does not mean that the
    // item can play; canPreview answers that.
    return playlist.firstPlayableIndex(0, assets).value_or(0);
}

bool canPreview(const MediaPlaylist& playlist, const AssetsByID& assets) {
    return !playlist.playableIndices(assets).empty();
}

}  // namespace PlaylistPanelRules

namespace PlaylistItemRules {

// Copies the asset out of the map; an id without an entry gives none, which the other item rules
// read as removed from the media.
std::optional<MediaAsset> assetOf(const PlaylistItem& item, const AssetsByID& assets) {
    auto found = assets.find(item.assetID);
    if (found == assets.end()) return std::nullopt;
    return found->second;
}

// Covers both an asset that is gone and one that is still listed but marked as missing.
bool isMissing(const std::optional<MediaAsset>& asset) { return !asset || asset->missing; }

// The order of the branches decides the text. Images come first because a start point means
// nothing for them, and the test for a removed asset comes before the branches that read its
// duration.
std::string itemDetail(const PlaylistItem& item, const std::optional<MediaAsset>& asset) {
    using MediaPoolFormat::clock;
    std::string text;
    if (asset && asset->kind == MediaKind::image) {
        // Rounds to whole seconds, so 5.4 shows as 5; a length that is not finite shows as 0.
        const double held = item.durationOverride.value_or(asset->duration);
        text = "Holds " + UIFormat::seconds(std::isfinite(held) ? std::round(held) : 0);
    } else if (!asset) {
        text = clock(0);
    } else if (item.inPoint && *item.inPoint > 0) {
        // Without an override the item plays from its start to the end of the file: 95 s started
        // at 30 reads "Plays 1:05 from 0:30". A start beyond the end gives 0 rather than a
        // negative time.
        const double length = item.durationOverride ? *item.durationOverride
                                                    : std::max(0.0, asset->duration - *item.inPoint);
        text = "Plays " + clock(length) + " from " + clock(*item.inPoint);
    } else if (item.durationOverride && *item.durationOverride < asset->duration) {
        // Used only when the override really shortens the file: 30 of 95 s reads "Plays 0:30 of
        // 1:35", while an override of 120 falls to the plain "1:35" below.
        text = "Plays " + clock(*item.durationOverride) + " of " + clock(asset->duration);
    } else {
        text = clock(asset->duration);
    }
    if (item.loop) text += " · loops";
    return text;
}

std::string rowName(const std::optional<MediaAsset>& asset) { return asset ? asset->name : "Removed from Media"; }

std::string accessibleLabel(int index, const PlaylistItem& item, const std::optional<MediaAsset>& asset) {
    // The index counts from 0 and the spoken number from 1.
    std::string text = std::to_string(index + 1) + ", " + rowName(asset) + ", " + itemDetail(item, asset);
    if (isMissing(asset)) text += ", missing";
    return text;
}

std::string accessibleValue(const std::vector<MediaCueTally>& tallies) {
    return MediaCellTexts::tallyWords(tallies);
}

BarState BarState::derive(const MediaPlaylist& playlist, const std::optional<Uuid>& selectedItemID,
                          size_t gridSelectionCount) {
    BarState bar;
    if (selectedItemID) {
        // An id that is no longer in the playlist counts as no selection, so all four item buttons
        // stay off.
        if (auto index = playlist.indexOfItem(*selectedItemID)) {
            bar.selected = playlist.items[*index];
            bar.selectedIndex = *index;
        }
    }
    const bool any = bar.selected.has_value();
    bar.moveUp = any && bar.selectedIndex > 0;
    // Adds 1 on the left instead of subtracting from the unsigned size, which would wrap at 0.
    // With 3 items, index 1 can move down (2 < 3) and index 2 cannot.
    bar.moveDown = any && static_cast<size_t>(bar.selectedIndex) + 1 < playlist.items.size();
    bar.options = any;
    bar.remove = any;
    // Depends on the media grid alone, so it is filled even when no item is selected.
    if (gridSelectionCount > 0) bar.addSelected = "Add " + std::to_string(gridSelectionCount) + " Selected";
    return bar;
}

bool needsCue(const std::optional<MediaTallyInputs::Cue>& cue, const PlaylistItem& item, const Uuid& playlistID,
              int index) {
    // The asset alone is not enough, since one asset can stand in a playlist twice or in several
    // playlists. An item moved to another index needs a new cue too, as does an empty Preview.
    return !(cue && cue->assetID == item.assetID && cue->playlistID == playlistID && cue->itemIndex == index);
}

}  // namespace PlaylistItemRules

}  // namespace velmorant
