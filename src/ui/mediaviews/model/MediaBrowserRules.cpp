/*
 * Computes the grid's measurements and the next selection, anchor and cue from values passed in,
 * with no state kept between calls. click, selectAll and walk each return a complete Outcome,
 * which the caller must feed back as the next Pick for ranges and arrow steps to continue from the
 * right anchor. The cue in it is only a request; nothing is cued here.
 */
#include "ui/mediaviews/model/MediaBrowserRules.h"

#include <algorithm>
#include <cmath>

namespace velmorant::MediaBrowserRules {

namespace {

int positionOf(const std::vector<MediaAsset>& shown, const std::optional<Uuid>& id) {
    if (!id) return -1;
    const auto found = std::find_if(shown.begin(), shown.end(), [&](const MediaAsset& asset) { return asset.id == *id; });
    return found == shown.end() ? -1 : int(found - shown.begin());
}

}  // namespace

int columns(MediaPoolLayout layout, double width) {
    if (layout == MediaPoolLayout::list || !std::isfinite(width)) return 1;
    // n cells need 150n, plus 12(n - 1) between them and 24 at the sides, which is 162n + 12. A
    // width of 500 gives 488 / 162 = 3.01, so 3 columns, and cellWidth then makes them about 150.7
    // wide.
    const double fit = std::trunc((width - spacing) / (minimumCellWidth + spacing));
    // Zero and negative widths end at 1; the cap comes before the cast because converting a double
    // beyond int's range is undefined.
    return fit < 1 ? 1 : int(std::min(fit, 10000.0));
}

double cellWidth(double width, int columns) {
    columns = std::max(columns, 1);
    const double free = (width - 2 * spacing - spacing * (columns - 1)) / columns;
    // A NaN would pass through the clamp unchanged, so it is caught first.
    if (!std::isfinite(free)) return minimumCellWidth;
    return std::clamp(free, minimumCellWidth, maximumCellWidth);
}

std::optional<Uuid> keyTarget(const std::vector<MediaAsset>& shown, const std::set<Uuid>& selection,
                              const std::optional<Uuid>& anchor, const std::vector<MediaAsset>& hiddenOrder) {
    if (anchor) return anchor;
    if (selection.empty()) return std::nullopt;
    // A set has no order of its own: the display order decides, so Return always acts on the
    // same asset for the same selection.
    for (const auto& asset : shown)
        if (selection.contains(asset.id)) return asset.id;
    for (const auto& asset : hiddenOrder)
        if (selection.contains(asset.id)) return asset.id;
    // Reached only when neither list holds a selected id; the set is known not to be empty here.
    return *selection.begin();
}

bool isCued(const std::optional<MediaTallyInputs::Cue>& previewCue, const Uuid& assetID) {
    return previewCue && previewCue->assetID == assetID && !previewCue->playlistID;
}

std::vector<Uuid> actionTargets(const std::vector<MediaAsset>& shown, const std::set<Uuid>& selection,
                                const Uuid& assetID) {
    if (selection.size() < 2 || !selection.contains(assetID)) return {assetID};
    std::vector<Uuid> targets;
    for (const auto& asset : shown)
        if (selection.contains(asset.id)) targets.push_back(asset.id);
    // Selected ids absent from shown are left out, so this can be shorter than the selection.
    return targets;
}

Outcome click(const std::vector<MediaAsset>& shown, const Pick& pick, const MediaAsset& asset, bool control, bool shift,
              const std::optional<MediaTallyInputs::Cue>& previewCue) {
    Outcome outcome{pick.selection, pick.anchor, std::nullopt};
    if (control) {
        // erase returns 0 when the asset was not selected, which makes this the toggle. The anchor
        // moves to the asset even when it was just deselected.
        if (!outcome.selection.erase(asset.id)) outcome.selection.insert(asset.id);
        outcome.anchor = asset.id;
        return outcome;
    }
    if (shift) {
        const int from = positionOf(shown, pick.anchor), to = positionOf(shown, asset.id);
        if (from < 0 || to < 0) {
            outcome.selection.insert(asset.id);
            outcome.anchor = asset.id;
            return outcome;
        }
        // The range is added to the selection and the anchor stays: from anchor 2, clicking 5 adds
        // 2 to 5, and clicking 0 next adds 0 to 2 while 3 to 5 remain.
        for (int i = std::min(from, to); i <= std::max(from, to); ++i) outcome.selection.insert(shown[size_t(i)].id);
        return outcome;
    }
    outcome.selection = {asset.id};
    outcome.anchor = asset.id;
    if (!isCued(previewCue, asset.id)) outcome.cue = asset.id;
    return outcome;
}

Outcome selectAll(const std::vector<MediaAsset>& shown, const Pick& pick) {
    Outcome outcome{{}, pick.anchor, std::nullopt};
    for (const auto& asset : shown) outcome.selection.insert(asset.id);
    if (!outcome.anchor && !shown.empty()) outcome.anchor = shown.front().id;
    return outcome;
}

Walk walk(const std::vector<MediaAsset>& shown, const Pick& pick, int step, bool extend,
          const std::optional<MediaTallyInputs::Cue>& previewCue) {
    if (shown.empty()) return {{pick.selection, pick.anchor, std::nullopt}, -1};
    const int count = int(shown.size());
    const int from = positionOf(shown, pick.anchor);
    // The sum is made in long long so that a large step cannot overflow before the clamp. With 5
    // assets, anchor 3 and step 4 give 7, held at 4.
    const int index = from < 0 ? 0 : int(std::clamp<long long>(from + (long long)step, 0, count - 1));
    const MediaAsset& target = shown[size_t(index)];
    Walk result{{pick.selection, target.id, std::nullopt}, index};
    if (extend) {
        result.outcome.selection.insert(target.id);
        return result;
    }
    result.outcome.selection = {target.id};
    if (!target.missing && !isCued(previewCue, target.id)) result.outcome.cue = target.id;
    return result;
}

}  // namespace velmorant::MediaBrowserRules
