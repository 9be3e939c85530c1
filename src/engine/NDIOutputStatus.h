#pragma once
// The NDI sender's status in the model's terms.
#include "app/EngineMirrors.h"
#include "devices/ndi/NDIProgramOutput.h"

namespace velmorant {

NDIOutputStatus ndiOutputStatus(const NDIProgramOutput::Status& status);

}  // namespace velmorant
