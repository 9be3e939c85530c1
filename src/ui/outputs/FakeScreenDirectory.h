#pragma once
// Displays that a test plugs in and pulls out. Windows are shown at the display's geometry;
// every change is announced at once, as one notice.
#include "ui/outputs/model/FakeDisplays.h"

namespace velmorant {

class FakeScreenDirectory : public FakeDisplays {
public:
    using FakeDisplays::FakeDisplays;

    bool placeFullScreen(QWidget& window, const DisplayInfo& display) override;
};

}  // namespace velmorant
