#pragma once
// The Input page's row texts: the picker lengths' labels, the input count, and what the
// capture-card drivers report.
#include <cstdint>
#include <string>

#include "capture/CaptureDeviceManager.h"
#include "ui/settingsviews/model/DeckLinkDriverInfo.h"

namespace velmorant::CaptureSettingsRules {

/// A length as its pickers label it: whole seconds as an integer, others as "%g" ("0.25 s").
std::string secondsLabel(double seconds);
/// "None" without inputs, else "3 of 8".
std::string inputsText(int64_t count);
std::string blackmagicText(const DeckLinkDriverInfo& driver);
/// The reason AJA cannot be used, or "—".
std::string ajaText(const CaptureDeviceManager::Availability& availability);

}  // namespace velmorant::CaptureSettingsRules
