/*
 * Places the bar's pieces by fixing the outer ones first and fitting the centred one into what
 * they leave, and adds up the size the bar would like.
 */
#include "ui/timeline/model/TimelineBarLayoutRule.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace velmorant {

std::vector<QRect> TimelineBarLayoutRule::place(const QRect& b, int spacing, const std::vector<Piece>& pieces) {
    std::vector<QRect> out(pieces.size());
    // Uses x plus width because `QRect::right()` is one less than the true edge.
    const int left0 = b.x(), right0 = b.x() + b.width();
    const int middleY = b.y() + b.height() / 2;
    int left = left0, right = right0;
    std::optional<size_t> centre;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const QSize s = pieces[i].size;
        const int y = middleY - s.height() / 2;
        if (pieces[i].slot == 2) {
            out[i] = QRect(right0 - s.width(), y, s.width(), s.height());
            right = right0 - s.width() - spacing;
        } else if (pieces[i].slot == 0) {
            out[i] = QRect(left0, y, s.width(), s.height());
            left = left0 + s.width() + spacing;
        } else {
            centre = i;
        }
    }
    if (centre) {
        const QSize s = pieces[*centre].size;
        const int w = s.width();
        // Centres on the whole bar, then keeps clear of the sides; the left limit wins when room
        // is short. In a bar 400 wide with `left` at 160 and `right` at 310, a piece 120 wide
        // would centre at 140 and moves to 160.
        const int x = std::max(left, std::min(right - w, left0 + (right0 - left0) / 2 - w / 2));
        out[*centre] = QRect(x, middleY - s.height() / 2, w, s.height());
    }
    return out;
}

QSize TimelineBarLayoutRule::idealSize(int spacing, const std::vector<QSize>& sizes) {
    int width = 0, height = 0;
    for (const QSize& s : sizes) {
        width += s.width();
        height = std::max(height, s.height());
    }
    if (sizes.size() > 1) width += spacing * int(sizes.size() - 1);
    return {width, height};
}

}  // namespace velmorant
