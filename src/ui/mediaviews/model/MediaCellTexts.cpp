/*
 * Builds the short strings shown or read aloud for one asset, each by a stateless function over
 * the asset, its kind or its tallies. Clock, frame rate and kind wording come from
 * MediaPoolFormat. The tally texts stack up: word names one tally, tallyWords joins those names,
 * and accessibleDescription puts the hint after them.
 */
#include "ui/mediaviews/model/MediaCellTexts.h"

#include <fmt/format.h>

#include "ui/mediaviews/model/MediaPoolFormat.h"

namespace velmorant::MediaCellTexts {

std::string subtitle(const MediaAsset& asset) {
    if (asset.missing) return "Missing";
    std::vector<std::string> parts;
    // The width alone decides whether the size is known, so a width of 0 drops the whole "width ×
    // height" part, whatever the height holds.
    if (asset.width >= 1) parts.push_back(fmt::format("{} \u00D7 {}", asset.width, asset.height));
    if (asset.kind == MediaKind::audio) {
        parts.push_back(MediaPoolFormat::clock(asset.duration));
    } else if (asset.kind == MediaKind::video) {
        if (auto rate = MediaPoolFormat::frameRate(asset.frameRate)) parts.push_back(*rate);
    }
    // Sound never gets here, because its clock is always pushed; an image without a width does, as
    // does a video with neither width nor rate.
    if (parts.empty()) return MediaPoolFormat::kindTitle(asset.kind);
    std::string text = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) text += " \u00B7 " + parts[i];
    return text;
}

std::string durationChip(const MediaAsset& asset) {
    return asset.kind == MediaKind::image ? "Still" : MediaPoolFormat::clock(asset.duration);
}

std::string_view word(MediaCueTally tally) {
    switch (tally) {
        case MediaCueTally::preview: return "Preview";
        case MediaCueTally::onAir: return "On Air";
        case MediaCueTally::program: return "Program";
    }
    return "";
}

std::string tallyWords(const std::vector<MediaCueTally>& tallies) {
    std::string text;
    for (const auto tally : tallies) {
        if (!text.empty()) text += ", ";
        text += word(tally);
    }
    return text;
}

std::string accessibleDescription(const std::vector<MediaCueTally>& tallies) {
    const std::string words = tallyWords(tallies);
    // Without tallies the hint stands alone, so the text doesn't open with a stray ". ".
    return words.empty() ? std::string(hint) : words + ". " + hint;
}

std::string help(const MediaAsset& asset) {
    return asset.name + ". Click to show it in Preview; Ctrl+click or Shift+click to select more.";
}

std::string_view badgeHelp(MediaCueTally tally) {
    switch (tally) {
        case MediaCueTally::preview: return "In Preview. Take (T) puts it on Program; viewers don't see it until then.";
        case MediaCueTally::onAir: return "On Air. Viewers are seeing this now.";
        case MediaCueTally::program: return "On Program. Nobody receives Program yet (no stream or Output Window).";
    }
    return "";
}

std::string_view placeholderSymbol(bool isImage, bool isAudio) {
    // Sound is tested first, so it wins when both flags are set.
    if (isAudio) return "waveform";
    return isImage ? "photo" : "film";
}

std::string_view kindSymbol(MediaKind kind) {
    return placeholderSymbol(kind == MediaKind::image, kind == MediaKind::audio);
}

}  // namespace velmorant::MediaCellTexts
