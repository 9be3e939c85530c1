/*
 * Turns the storage inputs into the page's display text and brings a typed free-space figure into
 * its range.
 */
#include "ui/settingsviews/model/StorageSettingsRules.h"

#include <algorithm>
#include <cmath>

#include "capture/TimeFormatter.h"

namespace velmorant {

namespace {

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

double StorageSettingsRules::clampedFreeSpace(double gigabytes) {
    if (std::isfinite(gigabytes)) return std::min(std::max(gigabytes, 0.0), largestFreeSpaceGB);
    // Only infinities and not a number get here. Positive infinity gives the largest value; the
    // others fail the comparison and give 0.
    return gigabytes > 0 ? largestFreeSpaceGB : 0;
}

StorageSettingsRules::ViewState StorageSettingsRules::derive(const Inputs& in) {
    ViewState view;
    view.volume = QString::fromStdString(in.volumeName);
    view.free = QString::fromStdString(TimeFormatter::bytes(in.freeBytes));
    view.recordTo = pathText(in.recordingRoot);
    view.clipFolder = pathText(in.clipFolder);
    view.testEnabled = in.hasEngines;
    return view;
}

}  // namespace velmorant
