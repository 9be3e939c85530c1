#pragma once
// Where the timeline bar's pieces go: slot 0 pinned left, 2 pinned right, any other centred
// between them when there is room, each at its size and vertically centred.
#include <vector>

#include <QRect>
#include <QSize>

namespace velmorant {

struct TimelineBarLayoutRule {
    struct Piece {
        int slot = 0;
        QSize size;
    };
    /// Where each piece goes in `bounds`.
    static std::vector<QRect> place(const QRect& bounds, int spacing, const std::vector<Piece>& pieces);
    /// Σ widths + spacing × (n − 1), tallest height.
    static QSize idealSize(int spacing, const std::vector<QSize>& sizes);
};

}  // namespace velmorant
