#pragma once
// What the drive pull-down and the recording setup's Record-to picker show for one drive.
#include <string_view>

#include <QString>

#include "recording/RecordingDrives.h"

namespace velmorant::RecordingDriveMenuRules {

/// "internaldrive" for an internal fixed drive, else "externaldrive".
std::string_view driveSymbol(const RecordingDrive& drive);
/// "<name> — <free> free".
QString itemText(const RecordingDrive& drive);

}  // namespace velmorant::RecordingDriveMenuRules
