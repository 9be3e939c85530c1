/*
 * Picks a drive's symbol name and builds its one-line menu text; an internal drive that is
 * removable gets the external symbol.
 */
#include "ui/recordings/model/RecordingDriveMenuRules.h"

#include "format/ByteCount.h"

namespace velmorant::RecordingDriveMenuRules {

std::string_view driveSymbol(const RecordingDrive& drive) {
    return drive.isInternal && !drive.isRemovable ? "internaldrive" : "externaldrive";
}

QString itemText(const RecordingDrive& drive) {
    return QString::fromStdString(drive.name + " \u2014 " + UIFormat::byteCount(drive.freeBytes) + " free");
}

}  // namespace velmorant::RecordingDriveMenuRules
