// Program's tally and status texts on the application model.
#include <algorithm>

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

/// The library's asset that the emergency fallback names, when the fallback is a media item.
const MediaAsset* fallbackAsset(const AppSettings& settings, const MediaDocument& document, bool& namesMedia) {
    const EmergencyFallback fallback = settings.emergencyFallback();
    namesMedia = fallback.kind() == EmergencyFallback::Kind::media;
    if (!namesMedia) return nullptr;
    const auto& assets = document.assets;
    const auto found = std::find_if(assets.begin(), assets.end(),
                                    [&](const MediaAsset& asset) { return asset.id == fallback.assetID(); });
    return found == assets.end() ? nullptr : &*found;
}

}  // namespace

ProgramStatusTexts::Inputs AppState::programStatusInputs() const {
    ProgramStatusTexts::Inputs in;
    in.source = program().source;
    in.delayState = programDelay().state;
    in.isEmergencyActive = delayEditsModel.isEmergencyActive();
    in.programIsOnAir = programIsOnAir();
    in.programDelayEnabled = settings().programDelayEnabled();
    in.fallbackShowsMedia = emergencyFallbackShowsMedia();
    in.hasRecording = hasRecording();
    in.archiveOpen = replayModel.archive().has_value();
    in.programPlaylistLoaded = media().player.playlistID.has_value();
    return in;
}

TallyKind AppState::tallyKind() const { return ProgramStatusTexts::tallyKind(programStatusInputs()); }
std::string AppState::tallyHelp() const { return ProgramStatusTexts::tallyHelp(programStatusInputs()); }
std::string AppState::stageBadgeHelp() const { return ProgramStatusTexts::stageBadgeHelp(programStatusInputs()); }

std::string AppState::emergencyBadgeTitle() const {
    // Reads only the source and the fallback, so the deck's values can use it.
    ProgramStatusTexts::Inputs in;
    in.source = program().source;
    in.fallbackShowsMedia = emergencyFallbackShowsMedia();
    return ProgramStatusTexts::emergencyBadgeTitle(in);
}

std::optional<std::string> AppState::emergencyViewerNote() const {
    return ProgramStatusTexts::emergencyViewerNote(programStatusInputs());
}

bool AppState::emergencyFallbackShowsMedia() const {
    bool namesMedia = false;
    const MediaAsset* asset = fallbackAsset(settings(), mediaModel.mediaDocument(), namesMedia);
    return asset && !asset->missing;
}

bool AppState::emergencyFallbackMediaIsMissing() const {
    bool namesMedia = false;
    const MediaAsset* asset = fallbackAsset(settings(), mediaModel.mediaDocument(), namesMedia);
    return namesMedia && !asset;
}

std::optional<std::string> AppState::killBypassNote() const {
    return ProgramStatusTexts::killBypassNote(programStatusInputs());
}

std::optional<std::string> AppState::removeBypassNote() const {
    return ProgramStatusTexts::removeBypassNote(programStatusInputs());
}

std::optional<std::string> AppState::programSourceUnavailableReason(ProgramSource source) const {
    return ProgramStatusTexts::programSourceUnavailableReason(programStatusInputs(), source);
}

}  // namespace velmorant
