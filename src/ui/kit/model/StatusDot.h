#pragma once
// Small state marks as values: a dot in its colour while on, else the secondary colour at 40 %
// opacity, and a named symbol in a colour; either may ask to pulse.
#include <string>

#include <QColor>

namespace velmorant {

struct StatusDot {
    QColor color;
    bool on = false;
    bool pulse = false;
    bool operator==(const StatusDot&) const = default;

    /// The colour drawn for `dot` on a backdrop of `secondary`.
    static QColor drawnColor(const StatusDot& dot, const QColor& secondary);
};

struct StatusSymbol {
    std::string systemName;
    QColor color;
    bool pulse = false;
    bool operator==(const StatusSymbol&) const = default;
};

}  // namespace velmorant
