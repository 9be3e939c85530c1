/*
 * Computes a row's rectangles and baselines by moving x rightwards past the time, level and
 * category columns, then placing the message either below them or in the width that is left.
 */
#include "ui/alerts/model/LogRowLayout.h"

#include <algorithm>
#include <initializer_list>

namespace velmorant {

LogRowLayout LogRowLayout::place(double width, bool narrow, const Measures& m) {
    LogRowLayout row;
    // A row narrower than both paddings puts the right edge on the left one, so the narrow message
    // gets width 0.
    const double right = std::max(padding, width - padding);
    double x = padding;
    const double metaTop = verticalPadding;
    row.time = {x, metaTop, m.timeWidth, m.metaHeight};
    x += m.timeWidth + spacing;
    row.level = {x, metaTop, m.levelWidth, m.metaHeight};
    x += m.levelWidth + spacing;
    row.category = {x, metaTop, m.categoryWidth, m.metaHeight};
    x += m.categoryWidth + spacing;
    if (narrow) {
        row.metaBaseline = metaTop + m.metaAscent;
        const double messageTop = metaTop + m.metaHeight + narrowSpacing;
        row.message = {padding, messageTop, right - padding, m.messageHeight};
        row.messageBaseline = messageTop + m.messageAscent;
        row.height = messageTop + m.messageHeight + verticalPadding;
    } else {
        // One line, every text on the first baseline.
        const double ascent = std::max(m.metaAscent, m.messageAscent);
        row.metaBaseline = row.messageBaseline = metaTop + ascent;
        // Largest ascent plus largest descent: ascents 10 and 12 with heights 14 and 15 give 12 +
        // 4 = 16, more than either font alone needs.
        const double lineHeight = ascent + std::max(m.metaHeight - m.metaAscent, m.messageHeight - m.messageAscent);
        for (QRectF* meta : {&row.time, &row.level, &row.category}) meta->setHeight(lineHeight);
        row.message = {x, metaTop, std::max(0.0, right - x), lineHeight};
        row.height = metaTop + lineHeight + verticalPadding;
    }
    return row;
}

std::optional<Theme::Role> LogRowLayout::levelRole(LogLevel level) {
    switch (level) {
        case LogLevel::notice: return Theme::Role::replay;
        case LogLevel::warning: return Theme::Role::caution;
        case LogLevel::error: return Theme::Role::destructive;
        case LogLevel::debug:
        case LogLevel::info: return std::nullopt;
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about an unhandled new level.
    return std::nullopt;
}

}  // namespace velmorant
