#pragma once
// Displays for the outputs' tests: a primary laptop panel and external displays by connector.
#include <QRect>

#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant::test {

inline DisplayInfo laptop() { return {"eDP-1", "Built-in Panel", QRect(0, 0, 1600, 900), true}; }
inline DisplayInfo hdmi() { return {"HDMI-1", "Acme Studio 24", QRect(1600, 0, 1920, 1080), false}; }
inline DisplayInfo dp() { return {"DP-2", "Contoso View", QRect(3520, 0, 1280, 1024), false}; }

}  // namespace velmorant::test
