#pragma once
// The rules of the holding slide's views, without widgets: the thumbnail's looks and texts, the
// chooser menu's labels, the picker's list and row texts, and the holding row's detail and
// warning. The holding slide is item 1 of the Holding playlist: what viewers see while the delay
// builds.
#include <optional>
#include <string>
#include <vector>

#include <QSize>
#include <QString>

#include "media/MediaAsset.h"

namespace velmorant::HoldingTexts {

/// The thumbnail's look at `size` for the holding asset (none: no holding slide).
struct ThumbnailLook {
    /// No asset: the placeholder symbol, in the body font (else the caption font), and its text.
    bool placeholder = true;
    bool symbolInBodyFont = true;
    bool showsPlaceholderText = true;
    /// A missing asset: the caution badge, with the word "Missing" when there is room.
    bool badge = false;
    bool badgeWord = false;
    QString accessibleName;
    QString help;
    bool operator==(const ThumbnailLook&) const = default;
};
ThumbnailLook thumbnail(const std::optional<MediaAsset>& asset, QSize size);

/// The chooser menu button's accessibility label and help for its `title`.
QString menuLabel(const QString& title);
QString menuHelp(const QString& title);
/// "From Media…" offers something: an asset of the library is present.
bool canChooseFromMedia(const std::vector<MediaAsset>& assets);

/// The picker's list: present assets whose name holds `search` (as typed, case ignored, accents
/// kept), images first, then by name as the file manager orders names; equal names keep library
/// order.
std::vector<MediaAsset> pickerAssets(const std::vector<MediaAsset>& library, const QString& search);
/// "Image", or "Video · " and the clock of the duration (sound too).
QString pickerDetail(const MediaAsset& asset);
/// The empty list's title and description.
struct EmptyText {
    QString title, description;
};
EmptyText pickerEmpty(const QString& search);

/// "Slide", "Video · 12.5 s · loops", "Video · 1:35 · first of 3 in the Holding playlist".
QString detail(const MediaAsset& asset, int count, bool loops);
/// The warning under a missing holding slide.
QString missingWarning(const std::string& name, bool nothingPlayable);

}  // namespace velmorant::HoldingTexts
