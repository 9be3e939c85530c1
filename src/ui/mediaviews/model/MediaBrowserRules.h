#pragma once
// The media browser's selection rules over plain values: how many grid columns a width holds,
// which asset the keys act on, what a click or an arrow does to the selection and its anchor,
// and which assets an action on one asset reaches. Every order-dependent rule reads `shown`,
// the assets in display order.
#include <optional>
#include <set>
#include <vector>

#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "ui/mediaviews/model/MediaPool.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant::MediaBrowserRules {

/// Grid cells are 150 to 220 points wide, 12 apart, with 12 points of padding at each side.
inline constexpr double minimumCellWidth = 150;
inline constexpr double maximumCellWidth = 220;
inline constexpr double spacing = 12;

/// 1 in list layout; in grid layout (width − 12) ÷ 162 truncated, at least 1.
int columns(MediaPoolLayout layout, double width);
/// The grid's cell width at `width` with `columns` columns, within 150 to 220 points.
double cellWidth(double width, int columns);

/// The anchor when set; else the first selected asset in display order; else the first of the
/// selected ids that are not shown in `hiddenOrder` (library order); else none.
std::optional<Uuid> keyTarget(const std::vector<MediaAsset>& shown, const std::set<Uuid>& selection,
                              const std::optional<Uuid>& anchor, const std::vector<MediaAsset>& hiddenOrder = {});

/// Preview holds the asset cued on its own, not as a playlist entry.
bool isCued(const std::optional<MediaTallyInputs::Cue>& previewCue, const Uuid& assetID);

/// The selected shown ids in display order when `assetID` is part of a selection of two or
/// more; else `assetID` alone.
std::vector<Uuid> actionTargets(const std::vector<MediaAsset>& shown, const std::set<Uuid>& selection,
                                const Uuid& assetID);

/// A new selection and anchor, and the asset to cue in Preview, if any.
struct Outcome {
    std::set<Uuid> selection;
    std::optional<Uuid> anchor;
    std::optional<Uuid> cue;
    bool operator==(const Outcome&) const = default;
};

struct Pick {
    std::set<Uuid> selection;
    std::optional<Uuid> anchor;
};

/// Ctrl toggles (with or without Shift) and anchors; Shift adds the range from the anchor to the
/// asset (or inserts and anchors when either is not shown); a plain click selects alone and cues
/// unless Preview holds the asset already.
Outcome click(const std::vector<MediaAsset>& shown, const Pick& pick, const MediaAsset& asset, bool control, bool shift,
              const std::optional<MediaTallyInputs::Cue>& previewCue);
/// Every shown asset; the anchor is set to the first shown one only when there was none.
Outcome selectAll(const std::vector<MediaAsset>& shown, const Pick& pick);
/// The arrow keys: `step` positions from the shown anchor, held within the ends (position 0
/// without a shown anchor). Shift adds the target alone and anchors it; otherwise the target is
/// selected alone and cued unless it is missing or already cued. Nothing when nothing is shown.
/// The position reached is `index` (−1 when nothing is shown).
struct Walk {
    Outcome outcome;
    int index = -1;
};
Walk walk(const std::vector<MediaAsset>& shown, const Pick& pick, int step, bool extend,
          const std::optional<MediaTallyInputs::Cue>& previewCue);

}  // namespace velmorant::MediaBrowserRules
