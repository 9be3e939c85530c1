#pragma once
// Where the distance bar draws its fill and marks, on a bar of a given width.

namespace velmorant {

struct DelayDistanceBarRules {
    /// The left edge of a mark at fraction `f` on a bar `width` wide: f × width − 1, kept within
    /// 0…width − 2 (not a number: 0).
    static double markX(double f, double width);
    /// The fill's width: filled × width, kept within 0…width.
    static double fillWidth(double filled, double width);
};

}  // namespace velmorant
