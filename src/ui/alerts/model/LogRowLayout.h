#pragma once
// Where the texts of one diagnostics log row go, from the fonts' measures alone, so a row's layout
// is computed once per width, not per row: wide rows hold the time, the level, the category and
// the message on one line, the first three in fixed columns; narrow rows put the message on a line
// of its own below them. And the ink a level's text is drawn in.
#include <optional>

#include <QRectF>

#include "diagnostics/AppLog.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

struct LogRowLayout {
    /// What the fonts measure: the width of a time text, the level and category columns (54
    /// and 78 wide, or the widest of their texts when the font needs more) and each line's
    /// ascent and height.
    struct Measures {
        double timeWidth = 0;
        double levelWidth = 54, categoryWidth = 78;
        double metaAscent = 0, metaHeight = 0;
        double messageAscent = 0, messageHeight = 0;
    };
    static constexpr double spacing = 8;
    static constexpr double narrowSpacing = 2;
    static constexpr double padding = 8;  // left and right of the row
    static constexpr double verticalPadding = 3;

    QRectF time, level, category, message;
    /// The baselines the texts are drawn on: the meta line's and the message's.
    double metaBaseline = 0, messageBaseline = 0;
    double height = 0;

    /// The texts of a row `width` wide; a message never gets a negative width.
    static LogRowLayout place(double width, bool narrow, const Measures& measures);
    /// The role whose ink colours a level's text: none (secondary) for debug and info.
    static std::optional<Theme::Role> levelRole(LogLevel level);
};

}  // namespace velmorant
