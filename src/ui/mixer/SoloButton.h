#pragma once
// The solo control of the switcher's inputs. The colour of every solo indication lives here so
// the meters panel and the mixer strips show solo in one yellow.
#include <QColor>

namespace velmorant {

class SoloButton {
public:
    /// The system's yellow.
    static QColor colour();
};

}  // namespace velmorant
