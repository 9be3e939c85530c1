#include "ui/mixer/SoloButton.h"

#include "ui/kit/Theme.h"

namespace velmorant {

QColor SoloButton::colour() { return Theme::marker(); }

}  // namespace velmorant
